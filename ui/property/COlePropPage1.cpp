/*
 * Describes the check boxes of the first property page as a table and lets DoDataExchange walk it,
 * while CreatePropertyPage chooses a page by class ID. A further check box needs a bool member and
 * a table row, not new exchange code.
 */
#include "ui/property/COlePropPage1.h"

#include <string_view>

#include "control/XVekK4Guids.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"

namespace ui {
namespace {

namespace pp = resources::property_page;

QString Caption(resources::StringId id) {
    const std::string_view text = resources::LoadString(id);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Ties a control to the page member holding its state and to the name of the control property
// behind it.
struct ShowWindowCheck {
    int controlId;
    bool COlePropPage1::*field;
    std::string_view property;
};

// In the order of the exchange.
constexpr ShowWindowCheck kShowWindowChecks[] = {
    {pp::kShowCameraControl, &COlePropPage1::m_ShowCameraControlWnd, "ShowCameraControlWnd"},
    {pp::kShowAbout, &COlePropPage1::m_ShowAboutWnd, "ShowAboutWnd"},
    {pp::kShowCommunication, &COlePropPage1::m_ShowCommunicationWnd, "ShowCommunicationWnd"},
};

}  // namespace

COlePropPage1::COlePropPage1(QWidget* parent)
    : PropertyPage(Caption(resources::StringId::kPropertyPageTypeName),
                   resources::kPropertyPageTemplate, parent) {}

void COlePropPage1::DoDataExchange(PropertyExchange& exchange) {
    // Each row exchanges its property first and its check box second, both through the same
    // member; the closing step runs once after all rows.
    for (const ShowWindowCheck& check : kShowWindowChecks) {
        exchange.PropertyCheck(check.controlId, this->*check.field, check.property);
        exchange.Check(check.controlId, this->*check.field);
    }
    exchange.PostProcessing();
}

COlePropPage2::COlePropPage2(QWidget* parent)
    : PropertyPage(Caption(resources::StringId::kSecondPropertyPageTypeName), 0, parent) {}

// The page is created without a parent, so the caller owns it.
std::unique_ptr<PropertyPage> CreatePropertyPage(const automation::Guid& clsid) {
    if (clsid == xvekk4::kClsidOlePropPage1) return std::make_unique<COlePropPage1>();
    if (clsid == xvekk4::kClsidOlePropPage2) return std::make_unique<COlePropPage2>();
    return nullptr;
}

}  // namespace ui
