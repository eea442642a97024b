#pragma once
// The system's own texts, written once here in UTF-8 and turned into code page 936 by Local().
#include <string>
#include <string_view>

namespace rovanta {

// The code-page-936 form of one of the constants below (converted once, then cached).
[[nodiscard]] const std::string& Local(std::string_view utf8Constant);

namespace txt {
// Windows and controls
inline constexpr std::string_view kMainTitle = "Rovanta";
inline constexpr std::string_view kSecondaryTitle = "Velkaro";
inline constexpr std::string_view kConfigTitle = "系统配置";
inline constexpr std::string_view kStatusPart0 = "当前状态";
inline constexpr std::string_view kList1Heading = "双方未评价订单";
inline constexpr std::string_view kList2Heading = "买家已评价订单";
inline constexpr std::string_view kColOrderNumber = "订单编号";
inline constexpr std::string_view kColBuyerName = "买家名称";
inline constexpr std::string_view kColDealTime = "确认收货时间";
inline constexpr std::string_view kColDaysLeft = "到期天数";
inline constexpr std::string_view kColRatingStatus = "评价状态";
inline constexpr std::string_view kMenuCopyOrderNumber = "复制订单号";
inline constexpr std::string_view kMenuSeparator = "-";
inline constexpr std::string_view kMenuRateSelected = "评价选中订单";
inline constexpr std::string_view kButtonConfig = "配置";
inline constexpr std::string_view kButtonMinimise = "_";
inline constexpr std::string_view kButtonMinimisePressed = "-";
inline constexpr std::string_view kButtonClose = "×";
inline constexpr std::string_view kButtonClosePressed = "＋";
// What a screen reader calls the minimise and close buttons (their captions are signs)
inline constexpr std::string_view kButtonMinimiseName = "最小化";
inline constexpr std::string_view kButtonCloseName = "退出并注销";
inline constexpr std::string_view kGroupPresets = "有问题的买家差评预置";
inline constexpr std::string_view kButtonStorePreset = "提交信息";
inline constexpr std::string_view kButtonFind = "查找";
inline constexpr std::string_view kButtonStoreSettings = "提交配置";
inline constexpr std::string_view kLabelOrderNumber = "订单号";
inline constexpr std::string_view kLabelContent = "内  容";
inline constexpr std::string_view kLabelGoodReview = "通用好评";
inline constexpr std::string_view kLabelBadReview = "通用差评";
inline constexpr std::string_view kLabelAutoRateDays = "自动评价时限";
inline constexpr std::string_view kLabelAutoRateNote = "天。（注:当少于这个时间后程序将自动评价）";
inline constexpr std::string_view kTrayBalloon = "软件已经缩小到这里了，要使用时请点击此处打开！";
// The lists' pop-up items for held buyers, and the tooltip of a held buyer's rows
inline constexpr std::string_view kMenuHoldBuyer = "保留此买家";
inline constexpr std::string_view kMenuReleaseBuyer = "取消保留";
inline constexpr std::string_view kHeldRowTip = "保留：不自动评价";
// A held order near its window's end: kHeldDueBuyer + buyer + kHeldDueOrder + order number +
// kHeldDueIn + whole hours left + kHeldDueHours.
inline constexpr std::string_view kHeldDueBuyer = "保留买家 ";
inline constexpr std::string_view kHeldDueOrder = " 的订单 ";
inline constexpr std::string_view kHeldDueIn = " 将在 ";
inline constexpr std::string_view kHeldDueHours = " 小时后到期，请手动评价。";

// List names kept in ActiveListName
inline constexpr std::string_view kList1Name = "超级列表1";
inline constexpr std::string_view kList2Name = "超级列表2";

// Status texts (part 1 of the status bar)
inline constexpr std::string_view kCopiedSuffix = " 复制成功";
inline constexpr std::string_view kEnterVerificationCode = "请填入验证码！";
inline constexpr std::string_view kStartedPleaseLogIn = "启动成功，请登录卖家帐号。";
inline constexpr std::string_view kLoggedInReading = "帐号登录成功，正在读取数据，请稍候！";
inline constexpr std::string_view kVerificationPassed = "验证码验证成功！";
inline constexpr std::string_view kReadingDeadlines = "正在读取评价到期时间！";
inline constexpr std::string_view kReadingDone = "数据读取完成！";
inline constexpr std::string_view kAccountUnreadable = "无法读取帐号信息，请重新登录。";
// An account file that is no regular file of the user: kAccountFileRefused + its file name.
inline constexpr std::string_view kAccountFileRefused = "帐号文件不可用：";
inline constexpr std::string_view kRated = "评价完成。";
inline constexpr std::string_view kBadRatedSeeBuyer = "评价完成，请查看买家给的评价后再做处理";
inline constexpr std::string_view kBatchGoodDone = "全部订单已评价完成！";
// While the batch runs: the prefix, then "k/n" (the order being rated of the selected ones).
inline constexpr std::string_view kBatchRatingPrefix = "正在评价 ";
inline constexpr std::string_view kBatchBadDone = "已选择的订单已差评完成！请看看买家给的是什么评价再作处理。";
// A batch in which some ratings failed: kBatchFailedPrefix + count + kBatchFailedSuffix.
inline constexpr std::string_view kBatchFailedPrefix = "有 ";
inline constexpr std::string_view kBatchFailedSuffix = " 个订单评价失败，仍留在列表中。";
// The login found gone (status text and tray balloon).
inline constexpr std::string_view kLoginLost = "登录已失效，请重新登录。";
// The confirming check of the login got no answer: kMarketSilentPrefix + N + kMarketSilentSuffix.
inline constexpr std::string_view kMarketSilentPrefix = "市场无响应，";
inline constexpr std::string_view kMarketSilentSuffix = " 分钟后重试。";
// The tooltips' activity line: [kActivityLast + HH:MM [+ kActivityNext + HH:MM] + kActivitySeparator]
// + kActivityRatedPrefix + N + kActivityFailedMiddle + M + kActivitySuffix.
inline constexpr std::string_view kActivityLast = "上次读取 ";
inline constexpr std::string_view kActivityNext = "，下次 ";
inline constexpr std::string_view kActivitySeparator = "；";
inline constexpr std::string_view kActivityRatedPrefix = "今天已自动评价 ";
inline constexpr std::string_view kActivityFailedMiddle = " 个，失败 ";
inline constexpr std::string_view kActivitySuffix = " 个";
// A rating by double-click that failed: kRatingFailedBecause + the reason in the seller's words.
inline constexpr std::string_view kRatingFailedBecause = "评价失败：";
// One auto-rating run: kAutoRatedPrefix + N + kAutoRatedSuffix [+ kAutoFailedPrefix + M + kAutoFailedSuffix].
inline constexpr std::string_view kAutoRatedPrefix = "已自动评价 ";
inline constexpr std::string_view kAutoRatedSuffix = " 个订单";
inline constexpr std::string_view kAutoFailedPrefix = "，";
inline constexpr std::string_view kAutoFailedSuffix = " 个失败";
// While a request has waited more than a second for the marketplace (clicks are dropped).
inline constexpr std::string_view kWaitingForMarket = "正在等待市场响应…";
// A reading of the sold orders that ended early: kReadingFailedPrefix + N + kReadingRetrySuffix.
inline constexpr std::string_view kReadingFailedPrefix = "读取订单失败，";
inline constexpr std::string_view kReadingRetrySuffix = " 分钟后重试。";
// This machine's clock is off: kClockDifferencePrefix + N + kClockDifferenceSuffix.
inline constexpr std::string_view kClockDifferencePrefix = "本机时钟与市场相差 ";
inline constexpr std::string_view kClockDifferenceSuffix = " 分钟，已按市场时间计算。";

// The rule that made the tool rate an order, as the history records it. The auto-rater's:
// kRuleBeforeDeadlinePrefix + the threshold in days + kRuleBeforeDeadlineSuffix.
inline constexpr std::string_view kRuleBeforeDeadlinePrefix = "到期前 ";
inline constexpr std::string_view kRuleBeforeDeadlineSuffix = " 天";
inline constexpr std::string_view kRuleManual = "手动";
inline constexpr std::string_view kRuleBatch = "批量";
// A held buyer's order, left to the seller.
inline constexpr std::string_view kRuleHeld = "保留";

// Account files and settings
inline constexpr std::string_view kSettingsFileName = "Conifg.ini";
inline constexpr std::string_view kPresetFileSuffix = ".ini";
inline constexpr std::string_view kGoodReviewFileSuffix = "_好评 .TXT";
inline constexpr std::string_view kBadReviewFileSuffix = "_差评 .TXT";
inline constexpr std::string_view kHistoryFileSuffix = "_评价记录.db";
// Buyers whose orders are never rated automatically, one name per line.
inline constexpr std::string_view kHeldBuyersFileSuffix = "_保留买家.TXT";
// Good review texts taken in turn, separated by lines of kPoolSeparator alone; the next one's
// place in the account's section of the settings file under kKeyGoodReviewPlace.
inline constexpr std::string_view kGoodReviewPoolFileSuffix = "_好评库.TXT";
inline constexpr std::string_view kPoolSeparator = "---";
inline constexpr std::string_view kKeyGoodReviewPlace = "好评序号";
// Replaced in a pool text by the order's buyer and number.
inline constexpr std::string_view kPlaceholderBuyer = "{买家}";
inline constexpr std::string_view kPlaceholderOrderNumber = "{订单号}";
// A damaged history is kept as <file name> + this + "YYYYMMDD-HHMMSS" (file names are UTF-8).
inline constexpr std::string_view kHistoryAsideInfix = ".损坏-";
// An account name too long for the longest of its file names.
inline constexpr std::string_view kAccountNameTooLong = "帐号名过长，设置只保存在内存中。";
inline constexpr std::string_view kDataDirIsLink = "数据目录是符号链接，已拒绝使用。";
inline constexpr std::string_view kKeyAutoRateDays = "自动评价时间";
inline constexpr std::string_view kKeyPresetText = "差评内容";
inline constexpr std::string_view kDefaultGoodReview = "欢迎光临！";
inline constexpr std::string_view kDefaultBadReview = "互相的！";
inline constexpr std::string_view kDefaultAutoRateDaysText = "5";
// The configuration window's line of where the files are, and its line after a store that did
// not reach a file: kNotSaved + kCannotWrite + file name + "（" + reason + "）", or
// kKeptForThisRun + reason.
inline constexpr std::string_view kFilesAt = "帐号文件位置：";
// The same line after "提交配置" stored every setting in its file.
inline constexpr std::string_view kSaved = "已保存";
// Under a length-limited box once four fifths of its limit are used: bytes held / limit.
inline constexpr std::string_view kByteCount = "%1/%2 字节";
inline constexpr std::string_view kNotSaved = "修改未保存：";
inline constexpr std::string_view kCannotWrite = "无法写入 ";
inline constexpr std::string_view kKeptForThisRun = "修改未存入文件，只在本次运行中有效：";
inline constexpr std::string_view kWhyReadOnly = "目录只读";
inline constexpr std::string_view kWhyNoPermission = "没有写入权限";
inline constexpr std::string_view kWhyDiskFull = "磁盘已满";
inline constexpr std::string_view kWhyQuota = "超出磁盘配额";
inline constexpr std::string_view kWhyNoDirectory = "文件夹不存在";
inline constexpr std::string_view kWhyOtherError = "系统错误 ";
inline constexpr std::string_view kWhyNameUnusable = "帐号名不能用作文件名";
inline constexpr std::string_view kWhyReservedName = "帐号名与程序自己的设置文件同名";
inline constexpr std::string_view kKeyRefreshInterval = "刷新间隔";  // minutes, in the account's section

// Page texts
inline constexpr std::string_view kBuyerHasRated = "对方已评";
inline constexpr std::string_view kRatingSuccess = "评价成功 - 淘！我喜欢";
// What the rating form page says instead of the form when the order can no longer be rated.
inline constexpr std::string_view kFormAlreadyRated = "该订单已评价";
inline constexpr std::string_view kFormWindowClosed = "已超过评价期限";
inline constexpr std::string_view kDaysUnit = "天";
// Unit characters of a date-time text ("2017年5月1日12时0分0秒").
inline constexpr std::string_view kUnitYear = "年";
inline constexpr std::string_view kUnitMonth = "月";
inline constexpr std::string_view kUnitDay = "日";
inline constexpr std::string_view kUnitHour = "时";
inline constexpr std::string_view kUnitMinute = "分";
inline constexpr std::string_view kUnitSecond = "秒";
inline constexpr std::string_view kProfilePattern =
    "编辑资料</span>.*?src=\"//(.*?)\">.*?value=\"(.*?)\".*?value=\"(.*?)\"";
// The window "评价规则": its menu item and title, its captions and buttons, the preview's columns
// and what each entry does ("好评：" + the text, or "保留：" + when the order's window closes).
inline constexpr std::string_view kMenuRules = "评价规则";
inline constexpr std::string_view kRulesThreshold = "自动评价时间（天）";
inline constexpr std::string_view kRulesRefresh = "刷新间隔（分钟，0 为不刷新）";
inline constexpr std::string_view kRulesSave = "保存";
inline constexpr std::string_view kRulesHeldBuyers = "保留买家（不自动评价）";
inline constexpr std::string_view kRulesPool = "好评库（轮流使用）";
inline constexpr std::string_view kRulesPreview = "预览：未来 7 天内将要执行的评价";
inline constexpr std::string_view kRulesAdd = "添加";
inline constexpr std::string_view kRulesEdit = "修改";
inline constexpr std::string_view kRulesRemove = "删除";
inline constexpr std::string_view kRulesUp = "上移";
inline constexpr std::string_view kRulesDown = "下移";
inline constexpr std::string_view kRulesColumnWhen = "时间";
inline constexpr std::string_view kRulesColumnOrder = "订单号";
inline constexpr std::string_view kRulesColumnBuyer = "买家";
inline constexpr std::string_view kRulesColumnWhat = "操作";
inline constexpr std::string_view kRulesColumnWhy = "原因";
inline constexpr std::string_view kRulesWhatGood = "好评：";
inline constexpr std::string_view kRulesWhatHeld = "保留：";
inline constexpr std::string_view kRulesWindowCloses = " 到期";
inline constexpr std::string_view kRulesNothingPlanned = "未来 7 天内没有要执行的评价。";
inline constexpr std::string_view kRulesPoolEmpty = "好评库为空，使用通用好评：";
}  // namespace txt

}  // namespace rovanta
