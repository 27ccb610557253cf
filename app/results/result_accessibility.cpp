// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace trivane::app {
namespace {

// Marks the labels that speak as results; the factory below looks for it.
const char* const kResultProperty = "trivaneResultText";

// A label's own interface speaks its accessible name when it has one and its
// text only otherwise, so a named result would never say what it shows.
class ResultTextInterface : public QAccessibleWidget {
public:
    explicit ResultTextInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* resultTextFactory(const QString& /*className*/, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label != nullptr && label->property(kResultProperty).toBool()) {
        return new ResultTextInterface(label);
    }
    return nullptr;
}

void installFactoryOnce() {
    // Qt keeps factories for the whole process; one is enough for every window.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(resultTextFactory);
        return true;
    }();
}

}  // namespace

ResultAccessibility::ResultAccessibility(const QList<QLabel*>& results, QObject* parent)
    : QObject(parent) {
    installFactoryOnce();
    for (QLabel* text : results) {
        text->setProperty(kResultProperty, true);
        // Qt caches interfaces and may have made the plain label's while the
        // form was built; dropping it lets the factory make the result's.
        QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(text);
        if (cached != nullptr && dynamic_cast<ResultTextInterface*>(cached) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        }
        results_.append({text, text->text()});
    }
}

void ResultAccessibility::announceChangedValues() {
    for (Announced& result : results_) {
        const QString value = result.text->text();
        if (value != result.value) {
            result.value = value;
            QAccessibleValueChangeEvent changed(result.text, value);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

}  // namespace trivane::app
