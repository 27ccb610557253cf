// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/notify_event.h"

class QLineEdit;
class TCSpinButton;

// A numeric input: a single-line text box with a narrow up/down button at its
// right edge, holding one double between Min and Max, shown with Precision and
// a Units suffix.
//
// The text box is the authority: every step and every confirmation starts by
// reading the text (through single precision), so the number that is stepped
// or confirmed is the one the user sees. SetValue keeps its full double until
// the next read, and neither clamps nor fires an event.
class TZemSpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
    Q_PROPERTY(QString Units READ GetUnits WRITE SetUnits)
    Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
    Q_PROPERTY(display_type_e DisplayType READ GetDisplayType WRITE SetDisplayType)
    Q_PROPERTY(double Increment READ GetIncrement WRITE SetIncrement)
    Q_PROPERTY(double Min READ GetMin WRITE SetMin)
    Q_PROPERTY(double Max READ GetMax WRITE SetMax)
    Q_PROPERTY(bool WrapValue READ GetWrapValue WRITE SetWrapValue)

public:
    /// The printf conversion of the text: "%.*f", "%.*e" or "%.*g".
    enum display_type_e : unsigned char { FLOAT, EXPONENT, AUTO };
    Q_ENUM(display_type_e)

    explicit TZemSpinEdit(QWidget* parent = nullptr);
    ~TZemSpinEdit() override;

    double GetValue() const;
    void SetValue(double value);
    QString GetUnits() const;
    void SetUnits(const QString& units);
    int GetPrecision() const;
    void SetPrecision(int precision);
    display_type_e GetDisplayType() const;
    void SetDisplayType(display_type_e displayType);
    double GetIncrement() const;
    void SetIncrement(double increment);
    double GetMin() const;
    void SetMin(double min);
    double GetMax() const;
    void SetMax(double max);
    bool GetWrapValue() const;
    void SetWrapValue(bool wrap);

    /// The text box's font and background colour serve as the control's.
    QFont GetFont() const;
    void SetFont(const QFont& font);
    QColor GetColorF() const;
    void SetColorF(const QColor& color);

    /// Text box height; SetHeight sizes the text box and the button.
    int GetHeight() const;
    void SetHeight(int height);
    /// Text box plus button width: the control's width minus the 1-pixel gap.
    int GetWidth() const;
    void SetWidth(int width);

    /// Writes the text box from Value; typed text not yet read is lost.
    void Show_Value();
    /// Reads Value from the text box, pulled within [Min, Max]; text that does
    /// not begin with a number leaves Value as it is.
    void Read_Value();

    /// Repaints the control and its children, then redisplays Value.
    virtual void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnUpButtonPress;
    TNotifyEvent OnDownButtonPress;

protected:
    virtual void CreateWnd();
    virtual void Resize();
    virtual void DoExit();
    virtual void DoChange();
    virtual void DoUpButtonPress();
    virtual void DoDownButtonPress();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Each wheel notch steps like a click on the matching button half.
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpClick(QObject* Sender);
    void DownClick(QObject* Sender);
    void KeyPressed(QObject* Sender, char& Key);
    void EditExit(QObject* Sender);
    // Enter and leaving the text box: read, redisplay, DoChange when Value moved.
    void confirmTypedText();

    QLineEdit* FEdit;
    TCSpinButton* FSpinButton;
    double FValue = 0.0;
    std::string FUnits;  // UTF-8
    double FIncrement = 0.0;
    int FPrecision = 0;
    display_type_e FDisplayType = FLOAT;
    double FMin = 0.0;
    double FMax = 0.0;
    bool FWrapValue = false;
    bool windowCreated_ = false;
    int wheelNotches_ = 0;  // wheel turn not yet stepped, in eighths of a degree
};
