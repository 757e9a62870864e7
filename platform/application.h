// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: title, help file, the program's windows in the
// order they were created, the event loop, message boxes, the default error
// box for errors that an event handler leaves uncaught, and the help service.
#pragma once

#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QObject;
class QWidget;

namespace vcl {

class TForm;

// Message box flags and results, as the program's callers pass them.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1;

using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, int flags)>;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;
    std::string HelpFile;

    // Creates the Qt application unless one exists already (tests make their own).
    void Initialize(int& argc, char** argv);

    // Creates a window; the first one created becomes the main window.
    template <typename T>
    void CreateForm(T*& ref)
    {
        ref = new T();
        registerForm(ref);
        formRefs_.push_back([&ref] { ref = nullptr; });
        ref->DoCreate();
    }

    TForm* MainForm() const { return mainForm_; }
    const std::vector<TForm*>& Forms() const { return forms_; }

    // Shows the main window and runs the event loop until Terminate or
    // until the main window is closed.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Destroys the windows and tells the help viewer to quit; the end of the
    // run. The system's requests to end that come meanwhile are only noted.
    void Finalize();

    int MessageBox(const std::string& text, const std::string& caption, int flags);
    // Tests replace the box to record what it would show; empty restores it.
    void setMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler_ = std::move(handler); }

    // The default error box: the message, a full stop unless the text already
    // ends in one (or a character below it), the title as caption, an error
    // icon and OK.
    void ShowException(const std::exception& e);
    static std::string exceptionText(const std::string& message);

    // Runs an event handler; an error it leaves uncaught ends the handler and
    // is shown in the default error box, after which the program goes on.
    template <typename F>
    void Guard(F&& handler)
    {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowException(e);
        }
    }

    // Help service.
    bool HelpJump(const std::string& topic);
    bool HelpContext(int context);
    bool HelpCommand(unsigned command, quintptr data);

    // The window that has the keyboard focus among the program's windows.
    TForm* ActiveForm() const { return activeForm_; }

    // A window of the program has been shown or activated: stay-on-top
    // windows are raised above it where the window manager keeps none on top.
    void keepOnTop(QWidget* shown);

    // A window that had the keys has been hidden (the panel closed, a
    // window of the chain closed): unless another window has them by the
    // time the events are handled, the window that takes input now gets
    // them, the modal one or else the main window, so that the keys (and a
    // screen reader's attention) never stay with no window at all.
    void keysLeft(TForm* from);

    // Drops the windows without the end-of-run steps; for tests that build
    // several programs in one process.
    void Reset();

private:
    friend class TForm;
    void registerForm(TForm* form);
    void formActivated(TForm* form);
    bool helpTarget(std::string& file, QWidget*& owner) const;
    // The system's requests to end the program end the run, from the start
    // (Initialize) to the end (Finalize); a later run in the same process,
    // as tests make them, hears them again from its Run.
    void listenForEndRequests();

    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QObject> onTopKeeper_;
    bool raisePending_ = false;
    std::vector<TForm*> forms_;
    std::vector<TForm*> modalStack_;
    // Clear the program-wide references when the windows are destroyed.
    std::vector<std::function<void()>> formRefs_;
    TForm* mainForm_ = nullptr;
    TForm* activeForm_ = nullptr;
    bool terminated_ = false;
    bool listeningForEnd_ = false;
    // Set from the start of Finalize to its end.
    bool finalizing_ = false;
    MessageBoxHandler messageBoxHandler_;
};

extern TApplication Application;

} // namespace vcl

using vcl::Application;
