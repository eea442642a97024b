#pragma once
// The history's own texts, in UTF-8 like the other system texts; Local() turns them into code
// page 936 where a widget or a record needs them.
#include <string_view>

namespace rovanta::txt {

// The history's file name and the name of a damaged one kept aside: see text/system_texts.h.
inline constexpr std::string_view kHistoryWindowTitle = "评价记录";
inline constexpr std::string_view kMenuHistory = "评价记录";
inline constexpr std::string_view kTrayShowMainWindow = "显示主窗口";

// Sources and results as stored and shown.
inline constexpr std::string_view kSourceDoubleClick = "双击";
inline constexpr std::string_view kSourceBatch = "批量";
inline constexpr std::string_view kSourceAuto = "自动";
inline constexpr std::string_view kResultUnknown = "未知";
inline constexpr std::string_view kResultSucceeded = "成功";
inline constexpr std::string_view kResultFailed = "失败";
// An order whose window closed without a rating: nothing was posted.
inline constexpr std::string_view kResultNotRated = "未评价";
inline constexpr std::string_view kScoreGood = "好评";
inline constexpr std::string_view kScoreBad = "差评";

// Columns of the history table and of its CSV export.
inline constexpr std::string_view kHistColTime = "时间";
inline constexpr std::string_view kHistColOrderNumber = "订单编号";
inline constexpr std::string_view kHistColBuyerName = "买家名称";
inline constexpr std::string_view kHistColScore = "评价";
inline constexpr std::string_view kHistColSource = "方式";
inline constexpr std::string_view kHistColResult = "结果";
inline constexpr std::string_view kHistColReview = "评价内容";
// Only in the exports: the rule that made the tool rate, and the text it posted.
inline constexpr std::string_view kHistColRule = "规则";
inline constexpr std::string_view kHistColSent = "发送内容";
// Between 结果's word and a failure's reason.
inline constexpr std::string_view kHistReasonSeparator = "：";

// Why the history cannot be written: kHistoryUnwritable + cause.
inline constexpr std::string_view kHistoryUnwritable = "评价记录无法写入，评价照常进行。原因：";
inline constexpr std::string_view kCauseCannotOpen = "无法打开或创建记录文件";
inline constexpr std::string_view kCauseReadOnly = "记录文件或其目录只能读取";
inline constexpr std::string_view kCauseDiskFull = "磁盘已满";
inline constexpr std::string_view kCauseLocked = "记录文件被其他程序锁定";
inline constexpr std::string_view kCauseCorrupt = "记录文件已损坏";
inline constexpr std::string_view kCauseNoPermission = "没有读写权限";
inline constexpr std::string_view kCauseIo = "读写记录文件出错";
inline constexpr std::string_view kCauseNewerVersion = "记录文件由较新版本的程序创建";
inline constexpr std::string_view kCauseNoAccount = "帐号名不能用作文件名";
inline constexpr std::string_view kCauseOther = "数据库错误";
// A corrupt file kept aside: kHistoryKeptAsidePrefix + new file name.
inline constexpr std::string_view kHistoryKeptAsidePrefix = "原记录文件已损坏，已另存为 ";
// A corrupt file that could not be moved aside is left where it is, untouched.
inline constexpr std::string_view kCauseCorruptKept = "记录文件已损坏且无法改名另存，已原样保留";

// The history window's own controls and charts.
inline constexpr std::string_view kHistSearchLabel = "查找";
inline constexpr std::string_view kHistSearchHint = "订单编号或买家名称";
inline constexpr std::string_view kHistResultLabel = "结果";
inline constexpr std::string_view kHistSourceLabel = "方式";
inline constexpr std::string_view kHistRuleLabel = "规则";
inline constexpr std::string_view kHistAll = "全部";
inline constexpr std::string_view kHistDateLabel = "日期";
inline constexpr std::string_view kHistDateTo = "至";
inline constexpr std::string_view kHistExport = "导出 CSV";
inline constexpr std::string_view kHistExportDefaultName = "评价记录.csv";
inline constexpr std::string_view kHistExportFilter = "CSV 文件 (*.csv)";
inline constexpr std::string_view kHistExportXlsx = "导出表格（.xlsx）";
inline constexpr std::string_view kHistExportXlsxDefaultName = "评价记录.xlsx";
inline constexpr std::string_view kHistExportXlsxFilter = "表格文件 (*.xlsx)";
// The per-user registry value that keeps the folder of the last export (a file-system path).
inline constexpr std::string_view kExportFolderValue = "Software\\Rovanta\\导出目录";
inline constexpr std::string_view kHistExported = "已导出 %1 行：%2";
inline constexpr std::string_view kHistExportFailed = "导出失败，无法写入：%1";
inline constexpr std::string_view kHistTableName = "评价记录表";
inline constexpr std::string_view kHistRowsCounted = "共 %1 条，已显示 %2 条";
inline constexpr std::string_view kHistNoRows = "没有符合条件的评价记录";
inline constexpr std::string_view kChartDueName = "未来15天到期订单";
inline constexpr std::string_view kChartDueTitle = "未来15天到期订单数（双方未评价订单）";
inline constexpr std::string_view kChartDueSet = "到期订单";
inline constexpr std::string_view kChartDueDay = "%1：%2 个；";
inline constexpr std::string_view kChartThreshold = "自动评价时限 %1 天";
// Before a login there is no account, so neither its history nor its threshold.
inline constexpr std::string_view kChartNoAccount = "未登录帐号，没有自动评价时限";
inline constexpr std::string_view kHistNoAccount = "尚未登录帐号：登录后显示该帐号的评价记录和自动评价时限。";
inline constexpr std::string_view kChartPostedTitle = "最近30天评价数量";
inline constexpr std::string_view kChartPostedDay = "%1：成功 %2，失败 %3；";
inline constexpr std::string_view kChartPostedNone = "最近30天没有评价";
// Behind the title of a chart with nothing to show.
inline constexpr std::string_view kChartEmptySuffix = "：暂无评价";

// Why a rating failed, as far as the rating steps could tell.
inline constexpr std::string_view kFailNoRequester = "请求对象未创建";
inline constexpr std::string_view kFailNotOrderNumber = "订单编号不是数字";
inline constexpr std::string_view kFailFormEmpty = "评价页面无回应";
inline constexpr std::string_view kFailNoForm = "回复中没有评价表单";
inline constexpr std::string_view kFailFormLacksFields = "评价表单缺少字段";
inline constexpr std::string_view kFailFormTradeId = "评价表单的订单编号无效";
inline constexpr std::string_view kFailReplyEmpty = "提交评价后无回应";
inline constexpr std::string_view kFailReplyNotSuccess = "回复不是评价成功页面";
inline constexpr std::string_view kFailLoginLost = "登录已失效，未提交";
inline constexpr std::string_view kFailWindowClosed = "已超过评价期限";
// A post that went out unanswered and whose outcome could not be read back yet: the row stays 未知.
inline constexpr std::string_view kFailUnsettled = "提交评价后无回应，结果待核对";
// A 未知 row settled by reading the order's form back: the post never reached the marketplace.
inline constexpr std::string_view kFailNotSent = "未发出";
// Notes of a 成功 row whose outcome the reply did not tell.
inline constexpr std::string_view kNoteReplyLost = "回复丢失，市场显示已评价";
inline constexpr std::string_view kNoteReadBack = "经核对，市场显示已评价";
// Rated before the tool posted anything: not counted among the tool's ratings.
inline constexpr std::string_view kNoteRatedElsewhere = "市场显示已在别处评价";
// A pool text longer than a good text may be, sent cut between two characters.
inline constexpr std::string_view kNoteTextCut = "好评库文字过长，已截断发送";
inline constexpr std::string_view kFailUnknown = "评价未成功";

}  // namespace rovanta::txt
