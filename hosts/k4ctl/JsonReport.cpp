#include "k4ctl/JsonReport.h"

#include <ostream>
#include <string>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include "automation/InterfaceDescription.h"

namespace k4ctl {
namespace {

using automation::Variant;

QJsonValue IndexValue(CallIndex index) {
    return index ? QJsonValue(static_cast<qint64>(*index)) : QJsonValue(QJsonValue::Null);
}

QJsonObject ErrorObject(const automation::AutomationError& error) {
    return {
        {"scode", QString::fromStdString(automation::FormatStatus(error.status()))},
        {"description", Latin1(error.description())},
        {"source", error.source() ? QJsonValue(Latin1(*error.source())) : QJsonValue()},
    };
}

QJsonArray OutsArray(const CallOutcome& outcome) {
    QJsonArray outs;
    for (const std::optional<Variant>& out : outcome.outs)
        outs.append(out ? JsonValue(*out) : QJsonValue());
    return outs;
}

bool HasOutParams(const automation::MemberDescription& member) {
    for (const automation::ParamDescription& param : member.params) {
        if (param.isOut) return true;
    }
    return false;
}

QString TypeName(automation::VarType type) {
    return Latin1(automation::VarTypeName(type));
}

QJsonArray ParamsArray(const automation::MemberDescription& member) {
    QJsonArray params;
    for (const automation::ParamDescription& param : member.params) {
        params.append(QJsonObject{
            {"name", Latin1(param.name)}, {"vt", TypeName(param.type)}, {"out", param.isOut}});
    }
    return params;
}

QJsonObject MemberObject(const automation::InterfaceDescription& owner,
                         const automation::MemberDescription& member, QString kind) {
    return {
        {"interface", Latin1(owner.name)},
        {"dispid", member.dispid},
        {"name", Latin1(member.name)},
        {"kind", kind},
        {"vt", TypeName(member.type)},
        {"params", ParamsArray(member)},
        {"help", Latin1(member.helpString)},
    };
}

}  // namespace

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QJsonValue JsonValue(const Variant& value) {
    if (const auto* i2 = value.GetIf<std::int16_t>()) return *i2;
    if (const auto* i4 = value.GetIf<std::int32_t>()) return *i4;
    if (const auto* flag = value.GetIf<bool>()) return *flag;
    if (const auto* text = value.GetIf<std::string>()) return Latin1(*text);
    return QJsonValue();
}

void JsonReport::Event(CallIndex in, const EventRecord& event) {
    QJsonObject line{{"in", IndexValue(in)}, {"event", Latin1(event.name)}, {"dispid", event.dispid}};
    if (event.error) {
        line.insert("number", event.error->number);
        line.insert("scode", QString::fromStdString(automation::FormatStatus(event.error->status)));
        line.insert("description", Latin1(event.error->description));
        line.insert("source", Latin1(event.error->source));
    }
    WriteLine(line);
}

void JsonReport::Prompt(CallIndex in, const automation::PromptRecord& prompt) {
    const bool question = prompt.kind == automation::PromptKind::kQuestion;
    QJsonObject line{{"in", IndexValue(in)},
                     {"prompt", question ? "question" : "message"},
                     {"text", Latin1(prompt.text)},
                     {"caption", Latin1(prompt.caption)}};
    if (prompt.answer) line.insert("answer", Latin1(automation::AnswerName(*prompt.answer)));
    WriteLine(line);
}

void JsonReport::Call(const CallOutcome& outcome) {
    const ResolvedCall& call = outcome.call;
    QJsonObject line{{"i", static_cast<qint64>(outcome.index)},
                     {"call", Latin1(call.text)},
                     {"kind", Latin1(CallKindName(call.kind))}};
    if (outcome.error) {
        line.insert("error", ErrorObject(*outcome.error));
    } else if (call.kind == CallKind::kPut) {
        line.insert("ok", true);
    } else {
        line.insert("vt", TypeName(call.member->type));
        line.insert("result", JsonValue(outcome.result));
    }
    if (call.kind == CallKind::kMethod && HasOutParams(*call.member))
        line.insert("out", OutsArray(outcome));
    WriteLine(line);
}

void JsonReport::Usage(std::size_t index, std::string_view call, const UsageError& error) {
    WriteLine({{"i", static_cast<qint64>(index)},
               {"call", Latin1(call)},
               {"usage", Latin1(error.what())},
               {"column", error.column() ? QJsonValue(static_cast<qint64>(*error.column()))
                                         : QJsonValue()}});
}

void JsonReport::Fatal(std::string_view what) {
    WriteLine({{"fatal", Latin1(what)}});
}

void JsonReport::End(const RunSummary& summary) {
    WriteLine({{"end", true},
               {"calls", static_cast<qint64>(summary.callsRun)},
               {"errors", static_cast<qint64>(summary.errors())},
               {"exit", static_cast<int>(summary.exitStatus())}});
}

void JsonReport::Describe(const automation::ControlBase& control) {
    const automation::InterfaceDescription& dispatch = control.dispatchTable().description();
    for (const automation::MemberDescription& member : dispatch.members) {
        WriteLine(MemberObject(dispatch, member,
                               Latin1(automation::MemberKindName(member.kind))));
    }
    const automation::InterfaceDescription& events = control.eventTable().description();
    for (const automation::MemberDescription& member : events.members)
        WriteLine(MemberObject(events, member, "event"));
}

void JsonReport::WriteLine(const QJsonObject& line) {
    const QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);
    out_.write(json.constData(), json.size());
    out_ << '\n' << std::flush;
}

}  // namespace k4ctl
