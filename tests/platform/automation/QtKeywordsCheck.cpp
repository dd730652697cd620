// Built, never run: the binding's headers compile after a Qt header that defines
// "slots", "signals" and "emit" as macros (no QT_NO_KEYWORDS here).
#include <QObject>

#include <cstdint>

#include "platform/automation/Binding.h"

namespace {

[[maybe_unused]] automation::Binding MethodAfterQtKeywords() {
    return automation::Binding::Method(1, [](std::int16_t value) { return value; });
}

}  // namespace
