#include "site/rowresult.h"

namespace winscreen::site {

QString fileWord(RowResult result) {
    switch (result) {
    case RowResult::NotRun:
        return {};
    case RowResult::Confirmed:
        return QStringLiteral("confirmed");
    case RowResult::Sent:
        return QStringLiteral("sent");
    case RowResult::NoReply:
        return QStringLiteral("no reply");
    case RowResult::NotSent:
        return QStringLiteral("not sent");
    case RowResult::Stopped:
        return QStringLiteral("stopped");
    case RowResult::NewAddressAnswered:
        return QStringLiteral("answered at new address");
    }
    return {};
}

QString windowWord(RowResult result) {
    switch (result) {
    case RowResult::NotRun:
        return {};
    case RowResult::Confirmed:
        return QStringLiteral("确认");
    case RowResult::Sent:
        return QStringLiteral("已发送");
    case RowResult::NoReply:
        return QStringLiteral("无应答");
    case RowResult::NotSent:
        return QStringLiteral("未发送");
    case RowResult::Stopped:
        return QStringLiteral("已停止");
    case RowResult::NewAddressAnswered:
        return QStringLiteral("新地址有应答");
    }
    return {};
}

std::optional<quint32> colourOf(RowResult result) {
    if (result == RowResult::Confirmed) return IndicatorGreen;
    if (result == RowResult::NoReply) return IndicatorRed;
    if (result == RowResult::Stopped) return StoppedGrey;
    if (result == RowResult::NewAddressAnswered) return NewAddressAmber;
    return std::nullopt;
}

bool failed(RowResult result) {
    return result == RowResult::NoReply || result == RowResult::NotSent ||
           result == RowResult::Stopped || result == RowResult::NewAddressAnswered;
}

} // namespace winscreen::site
