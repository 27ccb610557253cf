// SPDX-License-Identifier: GPL-3.0-or-later

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/help/about.h"
#include "app/recording/recording_commands.h"
#include "platform/application.h"

namespace {

/// Owns a form for the program's lifetime and keeps its global reference
/// pointing at it: null when the form could not be made or is gone.
template <class Form>
class ApplicationForm {
public:
    explicit ApplicationForm(Form*& reference) : reference_(reference) {
        try {
            form_ = std::make_unique<Form>();
        } catch (...) {
            reference_ = nullptr;
            throw;
        }
        reference_ = form_.get();
    }
    ~ApplicationForm() { reference_ = nullptr; }
    ApplicationForm(const ApplicationForm&) = delete;
    ApplicationForm& operator=(const ApplicationForm&) = delete;

    Form* operator->() const { return form_.get(); }
    Form& operator*() const { return *form_; }

private:
    Form*& reference_;
    std::unique_ptr<Form> form_;
};

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    // Declared after the application object, so the forms go before it does.
    std::optional<ApplicationForm<TGUI_F>> mainForm;
    std::optional<ApplicationForm<TAboutBox>> aboutForm;
    try {
        app.SetTitle(QStringLiteral("Trivane"));
        // Lets a Wayland desktop match the window to the installed desktop entry.
        app.setDesktopFileName(QStringLiteral(TRIVANE_APP_ID));
        mainForm.emplace(GUI_F);
        aboutForm.emplace(AboutBox);
        const trivane::app::CalculatorCommands commands =
            trivane::app::installCalculatorCommands(**mainForm);
        (*mainForm)->show();
        // `trivane FILE.cfg`: each record named opens in its own window.
        const QStringList arguments = app.arguments().mid(1);
        for (const QString& path : arguments) {
            commands.recordings.openRecording(path);
        }
        app.exec();
    } catch (const std::exception& failure) {
        app.ShowException(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        app.ShowException(QString());
    }
    return 0;
}
