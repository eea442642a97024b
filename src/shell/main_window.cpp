/*
 * Sets the state the main window's controls start in: captions from the text table, resting hover
 * colours, column titles and list ids; members not named keep their own defaults.
 */
#include "shell/main_window.h"

#include "text/system_texts.h"

namespace rovanta {

// Each list's id must fit its column titles: the list picks its cell texts by it.
MainWindowModel::MainWindowModel()
    : window(Local(txt::kMainTitle)),
      标签1(Local(txt::kMainTitle)),
      超级按钮3(Local(txt::kButtonConfig), kConfigHover, false),
      超级按钮2(Local(txt::kButtonMinimise), kMinimiseRestingHover),
      超级按钮1(Local(txt::kButtonClose), kCloseRestingHover),
      透明标签1(Local(txt::kList1Heading), false),
      透明标签2(Local(txt::kList2Heading), false),
      超级列表框1({Local(txt::kColOrderNumber), Local(txt::kColBuyerName), Local(txt::kColDealTime),
                   Local(txt::kColDaysLeft)},
                  true, OrderListId::k超级列表框1),
      超级列表框2({Local(txt::kColOrderNumber), Local(txt::kColBuyerName), Local(txt::kColRatingStatus)}, false,
                  OrderListId::k超级列表框2),
      状态条1(Local(txt::kStatusPart0)),
      托盘图标1(Local(txt::kMainTitle)) {}

}  // namespace rovanta
