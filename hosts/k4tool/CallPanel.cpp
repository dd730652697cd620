#include "hosts/k4tool/CallPanel.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "hosts/k4ctl/CallSyntax.h"
#include "hosts/k4ctl/PlainReport.h"
#include "hosts/k4tool/Latin1Text.h"
#include "hosts/k4tool/WrappingLabel.h"
#include "platform/automation/InterfaceDescription.h"
#include "ui/dialog/PaletteColours.h"
#include "ui/dialog/TabChain.h"

namespace k4tool {
namespace {

using automation::MemberDescription;
using automation::MemberKind;
using automation::ParamDescription;
using automation::VarType;
using k4ctl::ArgumentText;
using k4ctl::CallForm;
using k4ctl::CallText;
using k4ctl::ResolvedCall;

// How much of a result the panel shows, and its tooltip.
constexpr qsizetype kShownResultLength = 300;
constexpr qsizetype kResultTooltipLength = 1000;

// A field text as the 8-bit camera text that the control takes: Latin-1. A character
// beyond U+00FF is refused rather than sent as '?'.
std::string Bytes(const QString& text) {
    std::optional<std::string> bytes = ToLatin1(text);
    if (!bytes) throw k4ctl::UsageError(NotLatin1Reason(text));
    return *std::move(bytes);
}

// A field text as a file name: the platform's bytes.
std::string FileNameBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// An in-parameter's field, by the kind of text the parameter takes.
std::string InBytes(const ParamDescription& param, const QString& text) {
    return param.text == platform::text::TextKind::kFileName ? FileNameBytes(text) : Bytes(text);
}

QString TypeName(VarType type) {
    return FromLatin1(automation::VarTypeName(type));
}

// "BlackLevel: VT_I2" or the method's signature.
QString SignatureOf(const MemberDescription& member) {
    if (member.kind == MemberKind::kProperty)
        return FromLatin1(member.name) + ": " + TypeName(member.type);
    QString text = FromLatin1(k4ctl::Signature(member));
    if (member.type != VarType::kEmpty) text += ": " + TypeName(member.type);
    return text;
}

// An out-parameter's field: "_" (or empty) starts it as 0 or the empty text, "_:value"
// with that value, any other text is that value.
ArgumentText OutArgument(const QString& field) {
    ArgumentText argument{.isOut = true, .value = {}, .quoted = false, .column = 0};
    const QString text = field.trimmed();
    if (text.isEmpty() || text == "_") return argument;
    argument.value = Bytes(text.startsWith("_:") ? text.mid(2) : text);
    return argument;
}

// "pMin = 0, pMax = 255": the out-parameters after the call, by name.
QString OutsText(const k4ctl::CallOutcome& outcome) {
    QStringList parts;
    std::size_t next = 0;
    for (const ParamDescription& param : outcome.call.member->params) {
        if (!param.isOut || next >= outcome.outs.size()) continue;
        const auto& out = outcome.outs[next++];
        parts.append(FromLatin1(param.name) + " = " +
                     (out ? FromLatin1(k4ctl::FormatValue(*out)) : QStringLiteral("missing")));
    }
    return parts.join(", ");
}

}  // namespace

CallPanel::CallPanel(const automation::DispatchTable& table, CallRunner run, QWidget* parent)
    : QWidget(parent),
      table_(table),
      run_(std::move(run)),
      member_(new QComboBox(this)),
      signature_(new WrappingLabel(this)),
      arguments_(new QFormLayout),
      get_(new QPushButton(this)),
      put_(new QPushButton("&Put", this)),
      result_(new WrappingLabel(this, 3)) {
    member_->setObjectName("member");
    member_->setAccessibleName("Member");
    member_->setEditable(true);  // type a name to find it
    member_->setInsertPolicy(QComboBox::NoInsert);
    for (const MemberDescription& member : table_.members()) {
        member_->addItem(FromLatin1(member.name), member.dispid);
        member_->setItemData(member_->count() - 1, SignatureOf(member), Qt::ToolTipRole);
    }
    signature_->setObjectName("signature");
    signature_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setObjectName("result");
    result_->setAccessibleName("Result");
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    get_->setObjectName("get");
    put_->setObjectName("put");
    get_->setDefault(true);

    auto* memberLabel = new QLabel("&Member", this);
    memberLabel->setBuddy(member_);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(memberLabel);
    chooser->addWidget(member_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(get_);
    buttons->addWidget(put_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(chooser);
    layout->addWidget(signature_);
    layout->addLayout(arguments_);
    layout->addLayout(buttons);
    layout->addWidget(result_);
    layout->addStretch();

    connect(member_, &QComboBox::currentIndexChanged, this, [this] { ShowMember(); });
    connect(get_, &QPushButton::clicked, this, [this] { Get(); });
    connect(put_, &QPushButton::clicked, this, [this] { Put(); });
    ShowMember();
}

bool CallPanel::SelectMember(const QString& name) {
    const MemberDescription* member = table_.FindByName(name.toLatin1().toStdString());
    if (!member) return false;
    member_->setCurrentIndex(member_->findData(member->dispid));
    return true;
}

QLineEdit* CallPanel::ArgumentField(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

QString CallPanel::ResultText() const {
    return resultText_;
}

void CallPanel::ShowResult(const QString& text) {
    resultText_ = text;
    // The whole text is in the tooltip and in the event list; the panel shows its
    // beginning, so that a long one does not make the window taller than its screen.
    result_->setText(text.size() <= kShownResultLength
                         ? text
                         : text.left(kShownResultLength - 1) + QChar(0x2026));
    result_->setToolTip(text.size() <= kShownResultLength ? QString()
                                                          : text.left(kResultTooltipLength));
}

void CallPanel::Get() {
    const MemberDescription* member = CurrentMember();
    if (member) Run(member->kind == MemberKind::kProperty ? CallForm::kName : CallForm::kCall);
}

void CallPanel::Put() {
    Run(CallForm::kPut);
}

const MemberDescription* CallPanel::CurrentMember() const {
    const QVariant dispid = member_->currentData();
    return dispid.isValid() ? table_.Find(dispid.toInt()) : nullptr;
}

void CallPanel::ClearArguments() {
    while (arguments_->rowCount() > 0)
        arguments_->removeRow(0);
    fields_.clear();
}

void CallPanel::ShowMember() {
    ClearArguments();
    const MemberDescription* member = CurrentMember();
    if (!member) return;
    signature_->setText(SignatureOf(*member) + (member->helpString.empty()
                                                    ? QString()
                                                    : "\n" + FromLatin1(member->helpString)));
    const bool isProperty = member->kind == MemberKind::kProperty;
    // Enter in a field runs what the field is for: a property's new value is put, a
    // method's arguments are called with.
    const auto addField = [this, isProperty](const QString& label, const QString& initial) {
        auto* field = new QLineEdit(initial, this);
        field->setObjectName(QStringLiteral("argument%1").arg(fields_.size()));
        field->setAccessibleName(label);
        connect(field, &QLineEdit::returnPressed, this,
                [this, isProperty] { isProperty ? Put() : Get(); });
        arguments_->addRow(label, field);
        fields_.push_back(field);
    };
    if (isProperty) {
        addField("New value (" + TypeName(member->type) + ")", QString());
    } else {
        for (const ParamDescription& param : member->params) {
            addField(FromLatin1(param.name) + (param.isOut ? " (out " : " (") +
                         TypeName(param.type) + ")",
                     param.isOut ? QStringLiteral("_") : QString());
        }
    }
    get_->setText(isProperty ? "&Get" : "C&all");
    put_->setVisible(isProperty);
    // Tab goes down the panel as it reads: the member, its fields, then the buttons (the
    // fields are made after the buttons and would come last).
    std::vector<QWidget*> chain{member_};
    chain.insert(chain.end(), fields_.begin(), fields_.end());
    chain.insert(chain.end(), {get_, put_});
    ui::SetTabChain(chain);
}

ResolvedCall CallPanel::Resolve(CallForm form) const {
    const MemberDescription* member = CurrentMember();
    if (!member) throw k4ctl::UsageError("no member chosen");
    CallText call{.form = form,
                  .name = std::string(member->name),
                  .nameColumn = 1,
                  .putValue = {},
                  .putValueColumn = 0,
                  .arguments = {}};
    if (form == CallForm::kPut) call.putValue = Bytes(fields_.front()->text());
    // A method's fields, in order: an out-parameter left empty past the last filled
    // field is missing, as a CALL that leaves it off the end.
    if (form == CallForm::kCall) {
        std::size_t count = member->params.size();
        while (count > 0 && member->params[count - 1].isOut && fields_[count - 1]->text().isEmpty())
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            const QString text = fields_[i]->text();
            call.arguments.push_back(member->params[i].isOut
                                         ? OutArgument(text)
                                         : ArgumentText{.isOut = false,
                                                        .value = InBytes(member->params[i], text),
                                                        .quoted = false,
                                                        .column = 0});
        }
    }
    const std::string text(member->name);
    return k4ctl::ResolveCall(text, call, table_);
}

void CallPanel::Run(CallForm form) {
    std::optional<ResolvedCall> call;
    try {
        call = Resolve(form);
    } catch (const k4ctl::UsageError& error) {
        ShowRefusal(QString::fromLatin1(error.what()));
        return;
    }
    ShowOutcome(run_(*call));
}

void CallPanel::ShowOutcome(const k4ctl::CallOutcome& outcome) {
    QString text = FromLatin1(k4ctl::FormatCallLine(outcome));
    const QString outs = OutsText(outcome);
    if (!outcome.error && !outs.isEmpty()) text += "\n" + outs;
    ShowResult(text);
    ShowAsError(outcome.error.has_value());
}

void CallPanel::ShowRefusal(const QString& text) {
    ShowResult("Not called: " + text);
    ShowAsError(true);
}

// The error colour comes from the palette, so that it reads on a dark one too.
void CallPanel::ShowAsError(bool error) {
    result_->setStyleSheet(error ? QString("color: %1").arg(ui::ErrorTextColour(palette()).name())
                                 : QString());
}

}  // namespace k4tool
