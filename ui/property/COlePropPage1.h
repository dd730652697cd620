// The module's property pages: COlePropPage1 "Show Windows" (template 202), whose check
// boxes show and hide the three tool windows, and COlePropPage2 "Prop 2", registered
// but in no control's page list, which exchanges nothing.
#pragma once

#include <memory>

#include "platform/automation/Guid.h"
#include "ui/property/PropertyPage.h"

namespace ui {

class COlePropPage1 final : public PropertyPage {
    Q_OBJECT

public:
    explicit COlePropPage1(QWidget* parent = nullptr);

    // One per check box, false at construction.
    bool m_ShowCameraControlWnd = false;
    bool m_ShowCommunicationWnd = false;
    bool m_ShowAboutWnd = false;

protected:
    // The check boxes in the order 227, 264, 261, then the closing step.
    void DoDataExchange(PropertyExchange& exchange) override;
};

class COlePropPage2 final : public PropertyPage {
    Q_OBJECT

public:
    explicit COlePropPage2(QWidget* parent = nullptr);
};

// The page of the module with this class ID, or nullptr for any other.
std::unique_ptr<PropertyPage> CreatePropertyPage(const automation::Guid& clsid);

}  // namespace ui
