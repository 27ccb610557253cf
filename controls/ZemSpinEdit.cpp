// SPDX-License-Identifier: GPL-3.0-or-later

#include "controls/ZemSpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QValidator>
#include <QWheelEvent>
#include <cmath>

#include "platform/CSpinButton.h"
#include "platform/posix_format.h"

namespace {

constexpr int kInitialWidth = 70;
constexpr int kInitialHeight = 21;
constexpr int kButtonWidth = 15;
constexpr int kTypedLengthLimit = 64;
constexpr int kWheelNotch = QWheelEvent::DefaultDeltasPerStep;

constexpr char kEnter = 13;
constexpr char kLineFeed = 10;
constexpr char kEscape = 27;

// QLineEdit::setMaxLength would also cut the text that Show_Value writes; only
// what the user types is limited, so the limit is a validator instead.
class TypedLengthLimit : public QValidator {
public:
    explicit TypedLengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& input, int& /*position*/) const override {
        return input.size() <= limit_ ? Acceptable : Invalid;
    }

private:
    int limit_;
};

// The character the edit box would receive for this key, 0 when there is none.
char typedCharacter(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return event.modifiers().testFlag(Qt::ControlModifier) ? kLineFeed : kEnter;
        case Qt::Key_Escape:
            return kEscape;
        default:
            break;
    }
    const QString text = event.text();
    return text.isEmpty() ? 0 : text.front().toLatin1();
}

trivane::platform::PrintfConversion conversionFor(TZemSpinEdit::display_type_e displayType) {
    using trivane::platform::PrintfConversion;
    switch (displayType) {
        case TZemSpinEdit::EXPONENT:
            return PrintfConversion::Exponent;
        case TZemSpinEdit::AUTO:
            return PrintfConversion::General;
        case TZemSpinEdit::FLOAT:
            break;
    }
    return PrintfConversion::Fixed;
}

}  // namespace

TZemSpinEdit::TZemSpinEdit(QWidget* parent)
    : QWidget(parent), FEdit(nullptr), FSpinButton(nullptr) {
    // The control is no tab stop of its own: focusing it, or tabbing to it,
    // lands in the text box.
    setFocusPolicy(Qt::NoFocus);
    resize(kInitialWidth, kInitialHeight);

    FEdit = new QLineEdit(this);
    FEdit->setGeometry(0, 0, width() - (kButtonWidth + 1), height());
    FEdit->setValidator(new TypedLengthLimit(kTypedLengthLimit, FEdit));
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);

    FSpinButton = new TCSpinButton(this);
    FSpinButton->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
    FSpinButton->OnUpClick = [this](QObject* Sender) { UpClick(Sender); };
    FSpinButton->OnDownClick = [this](QObject* Sender) { DownClick(Sender); };

    setEnabled(true);
    // Without a parent, showing would open a window of its own.
    if (parentWidget() != nullptr) {
        setVisible(true);
    }
    Show_Value();
}

TZemSpinEdit::~TZemSpinEdit() = default;

double TZemSpinEdit::GetValue() const {
    return FValue;
}

void TZemSpinEdit::SetValue(double value) {
    FValue = value;
    Show_Value();
}

QString TZemSpinEdit::GetUnits() const {
    return QString::fromStdString(FUnits);
}

void TZemSpinEdit::SetUnits(const QString& units) {
    FUnits = units.toStdString();
    Show_Value();
}

int TZemSpinEdit::GetPrecision() const {
    return FPrecision;
}

void TZemSpinEdit::SetPrecision(int precision) {
    FPrecision = precision;
    Show_Value();
}

TZemSpinEdit::display_type_e TZemSpinEdit::GetDisplayType() const {
    return FDisplayType;
}

void TZemSpinEdit::SetDisplayType(display_type_e displayType) {
    FDisplayType = displayType;
    Show_Value();
}

double TZemSpinEdit::GetIncrement() const {
    return FIncrement;
}

void TZemSpinEdit::SetIncrement(double increment) {
    FIncrement = increment;
}

double TZemSpinEdit::GetMin() const {
    return FMin;
}

void TZemSpinEdit::SetMin(double min) {
    FMin = min;
}

double TZemSpinEdit::GetMax() const {
    return FMax;
}

void TZemSpinEdit::SetMax(double max) {
    FMax = max;
}

bool TZemSpinEdit::GetWrapValue() const {
    return FWrapValue;
}

void TZemSpinEdit::SetWrapValue(bool wrap) {
    FWrapValue = wrap;
}

QFont TZemSpinEdit::GetFont() const {
    return FEdit->font();
}

void TZemSpinEdit::SetFont(const QFont& font) {
    FEdit->setFont(font);
}

QColor TZemSpinEdit::GetColorF() const {
    return FEdit->palette().color(QPalette::Base);
}

void TZemSpinEdit::SetColorF(const QColor& color) {
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Base, color);
    FEdit->setPalette(palette);
}

int TZemSpinEdit::GetHeight() const {
    return FEdit->height();
}

void TZemSpinEdit::SetHeight(int height) {
    FEdit->resize(FEdit->width(), height);
    FSpinButton->resize(FSpinButton->width(), height);
}

int TZemSpinEdit::GetWidth() const {
    return FEdit->width() + FSpinButton->width();
}

void TZemSpinEdit::SetWidth(int width) {
    FEdit->resize(width - (kButtonWidth + 1), FEdit->height());
    FSpinButton->move(width - kButtonWidth, FSpinButton->y());
}

void TZemSpinEdit::Show_Value() {
    FEdit->setText(QString::fromStdString(
        trivane::platform::formatPosix(conversionFor(FDisplayType), FPrecision, FValue, FUnits)));
}

void TZemSpinEdit::Read_Value() {
    QString text = FEdit->text();
    // Results speak the user's locale, so a user who reads "1,67" types "5,5";
    // the POSIX scan would stop at that comma and silently read 5.
    if (QLocale().decimalPoint() == QStringLiteral(",")) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            text[comma] = QLatin1Char('.');
        }
    }
    // Engineers copy angles from documents that print "−120" with the
    // typographic minus (or an en dash); the POSIX scan would see no number
    // there and silently keep the old value.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    text.replace(QChar(0x2013), QLatin1Char('-'));
    float typed = 0.0F;
    if (trivane::platform::scanPosixFloat(text.toStdString(), typed) < 1) {
        return;
    }
    if (std::isnan(typed) || static_cast<double>(typed) < FMin) {
        FValue = FMin;
    } else if (static_cast<double>(typed) > FMax) {
        FValue = FMax;
    } else {
        FValue = typed;
    }
}

void TZemSpinEdit::Refresh() {
    update();
    FEdit->update();
    FSpinButton->update();
    Show_Value();
}

void TZemSpinEdit::CreateWnd() {
    Resize();
    Refresh();
}

void TZemSpinEdit::Resize() {
    SetWidth(width());
    SetHeight(height());
    Show_Value();
}

void TZemSpinEdit::DoExit() {
    Read_Value();
    Show_Value();
}

void TZemSpinEdit::DoChange() {
    if (OnChange) {
        OnChange(this);
    }
}

void TZemSpinEdit::DoUpButtonPress() {
    if (OnUpButtonPress) {
        OnUpButtonPress(this);
    }
}

void TZemSpinEdit::DoDownButtonPress() {
    if (OnDownButtonPress) {
        OnDownButtonPress(this);
    }
}

void TZemSpinEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Resize();
}

void TZemSpinEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!windowCreated_) {
        windowCreated_ = true;
        // The text box is what takes the focus, so it is what screen readers
        // announce: it speaks under the name the owner gave the control.
        if (FEdit->accessibleName().isEmpty()) {
            FEdit->setAccessibleName(accessibleName());
        }
        CreateWnd();
    }
}

bool TZemSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // The arrow keys are the keyboard's button halves.
        if (keyEvent->key() == Qt::Key_Up) {
            UpClick(FEdit);
            return true;
        }
        if (keyEvent->key() == Qt::Key_Down) {
            DownClick(FEdit);
            return true;
        }
        char key = typedCharacter(*keyEvent);
        if (key != 0) {
            KeyPressed(FEdit, key);
            if (key == 0) {
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking over (a message box, another program) does not
        // leave the control: the focus comes back here when the window returns.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            EditExit(FEdit);
            // Nothing inside the control but the text box takes the focus.
            if (!isAncestorOf(QApplication::focusWidget())) {
                DoExit();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TZemSpinEdit::wheelEvent(QWheelEvent* event) {
    // A fine-grained wheel or touchpad sends parts of a notch; a step is taken
    // for each whole notch (120 eighths of a degree), as the button would.
    wheelNotches_ += event->angleDelta().y();
    while (wheelNotches_ >= kWheelNotch) {
        wheelNotches_ -= kWheelNotch;
        UpClick(this);
    }
    while (wheelNotches_ <= -kWheelNotch) {
        wheelNotches_ += kWheelNotch;
        DownClick(this);
    }
    event->accept();
}

void TZemSpinEdit::UpClick(QObject* /*Sender*/) {
    Read_Value();
    const double stepped = FValue + FIncrement;
    if (!(stepped > FMax)) {
        FValue = stepped;
    } else {
        FValue = FWrapValue ? FMin : FMax;
    }
    DoChange();
    Show_Value();
    DoUpButtonPress();
}

void TZemSpinEdit::DownClick(QObject* /*Sender*/) {
    Read_Value();
    const double stepped = FValue - FIncrement;
    if (!(stepped < FMin)) {
        FValue = stepped;
    } else {
        FValue = FWrapValue ? FMax : FMin;
    }
    DoChange();
    Show_Value();
    DoDownButtonPress();
}

void TZemSpinEdit::KeyPressed(QObject* /*Sender*/, char& Key) {
    if (Key == kEnter || Key == kLineFeed) {
        confirmTypedText();
        Key = 0;
    } else if (Key == kEscape) {
        Show_Value();
    }
}

void TZemSpinEdit::EditExit(QObject* /*Sender*/) {
    confirmTypedText();
}

void TZemSpinEdit::confirmTypedText() {
    const float before = static_cast<float>(FValue);
    Read_Value();
    Show_Value();
    // Comparing after a round trip through float: a value that only lost its
    // double precision in the read is no change; a NaN always is.
    if (!(FValue == static_cast<double>(before))) {
        DoChange();
    }
}
