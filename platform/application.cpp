// SPDX-FileCopyrightText: 2026 The Zelmo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>

#include "platform/forms.h"
#include "platform/system.h"
#include "platform/windowmanager.h"
#include "platform/winhelp.h"

// The window icon is compiled into the forms library; a static library needs
// its resources registered by hand, from outside any namespace.
static void registerIconResource()
{
    Q_INIT_RESOURCE(zelmo_icon);
}

namespace vcl {

TApplication Application;

namespace {

// Watches every window of the program being shown or activated.
class OnTopKeeper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) Application.keepOnTop(w);
        }
        return false;
    }
};

// Requests to end that reach the application object itself: the desktop
// session's quit at logout comes as a Quit event, which Qt would carry out
// only if every window agreed to close, and a modal or disabled one refuses.
class EndRequests : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == QCoreApplication::instance() && e->type() == QEvent::Quit) {
            Application.Terminate();
            return true;
        }
        return false;
    }
};

} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv)
{
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(argc, argv);
    // The program decides itself when to end: hiding the main window for a
    // drill must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!onTopKeeper_) {
        onTopKeeper_ = std::make_unique<OnTopKeeper>();
        QApplication::instance()->installEventFilter(onTopKeeper_.get());
    }
    wm::watchFrameExtents([](WId id) {
        for (TForm* f : Application.Forms()) {
            if (f->internalWinId() == id)
                QMetaObject::invokeMethod(f, [f] { f->frameChanged(); }, Qt::QueuedConnection);
        }
    });
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    QApplication::setFont(uiFont(11));
    // The desktop entry's name, by which the desktop finds our name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zelmo_bruchrechnen.Zelmo"));
    // QIcon decodes its PNGs as it is made, and the window system copies the
    // icon into each window as that is created: some milliseconds, spent once
    // the event loop runs rather than before the first window appears.
    registerIconResource();
    QCoreApplication* app = QApplication::instance();
    if (!app->findChild<QObject*>(QStringLiteral("zelmo_end_requests"), Qt::FindDirectChildrenOnly)) {
        auto* endRequests = new EndRequests(app);
        endRequests->setObjectName(QStringLiteral("zelmo_end_requests"));
        app->installEventFilter(endRequests);
    }
    listenForEndRequests();
    QTimer::singleShot(0, QApplication::instance(), [] {
        QIcon icon;
        for (const int size : {16, 24, 32, 48, 64, 128})
            icon.addFile(QStringLiteral(":/zelmo/icon/%1.png").arg(size), QSize(size, size));
        QApplication::setWindowIcon(icon);
    });
}

void TApplication::registerForm(TForm* form)
{
    forms_.push_back(form);
    if (!mainForm_) mainForm_ = form;
}

void TApplication::formActivated(TForm* form)
{
    // Only a change of the active window among the program's own windows
    // counts; coming back from another application does not.
    if (activeForm_ == form) return;
    activeForm_ = form;
    Guard([form] { form->FormActivate(); });
}

void TApplication::keepOnTop(QWidget* shown)
{
    const auto onTop = [](const TForm* f) { return f->StayOnTop() && f->isVisible(); };
    if (raisePending_ || std::none_of(forms_.begin(), forms_.end(), onTop)) return;
    if (auto* form = qobject_cast<TForm*>(shown); form && form->StayOnTop()) return;
    // Raised after the other window has been mapped and raised itself.
    // Raising only restacks, so the other window keeps the focus; a window
    // manager that has a stay-on-top state keeps the window up by itself,
    // and some hand the focus to a window that raises itself.
    raisePending_ = true;
    QTimer::singleShot(0, QApplication::instance(), [this, onTop] {
        raisePending_ = false;
        if (wm::supports("_NET_WM_STATE_ABOVE")) return;
        for (TForm* f : forms_)
            if (onTop(f)) f->raise();
    });
}

void TApplication::keysLeft(TForm* from)
{
    QTimer::singleShot(0, QApplication::instance(), [this, from] {
        if (terminated_ || std::find(forms_.begin(), forms_.end(), from) == forms_.end()) return;
        const QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible()) return;
        TForm* next = modalStack_.empty() ? mainForm_ : modalStack_.back();
        if (next && next != from && next->isVisible() && next->isEnabled()) wm::activate(next);
    });
}

void TApplication::Run()
{
    if (!mainForm_) return;
    terminated_ = false;
    listenForEndRequests();
    mainForm_->Show();
    if (!terminated_) QApplication::exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Any modal display still open sees the flag and ends.
    for (TForm* f : forms_) {
        if (f->isModal()) f->setModalResult(mrCancel);
    }
    // Every event loop ends, without asking the windows: quit() would ask
    // each to close first and give up when a modal or disabled one refuses.
    QCoreApplication::exit(0);
}

void TApplication::listenForEndRequests()
{
    // Once for the run: Initialize and Run both ask, and on Windows a second
    // call would add the console's handler a second time, which the end
    // takes away only once.
    if (listeningForEnd_) return;
    listeningForEnd_ = true;
    sys::listenForEndRequests(QCoreApplication::instance(), [] {
        if (!Application.finalizing_) Application.Terminate();
    });
}

void TApplication::Finalize()
{
    // The end is under way: a further request to end (a session sends
    // SIGTERM and then SIGHUP at logout) is only noted, for the windows and
    // the help viewer's quit must not be cut short by the system's default.
    finalizing_ = true;
    Reset();
    // A help file is set, so the help viewer is told that it is no longer needed.
    if (!HelpFile.empty()) HelpCommand(rtl::HELP_QUIT, 0);
    onTopKeeper_.reset();
    ownApp_.reset();
    sys::stopListeningForEndRequests();
    listeningForEnd_ = false;
    finalizing_ = false;
}

void TApplication::Reset()
{
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete *it;
    forms_.clear();
    for (auto& clear : formRefs_) clear();
    formRefs_.clear();
    modalStack_.clear();
    mainForm_ = nullptr;
    activeForm_ = nullptr;
    terminated_ = false;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags)
{
    if (messageBoxHandler_) return messageBoxHandler_(text, caption, flags);
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box((flags & MB_ICONERROR) ? QMessageBox::Critical : QMessageBox::NoIcon,
                    toQ(caption), toQ(text), QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The keys go back to the window the box came from, also where no
    // window manager hands them back.
    if (parent && parent->isVisible()) wm::activate(parent);
    return IDOK;
}

std::string TApplication::exceptionText(const std::string& message)
{
    std::string text = message;
    if (text.empty() || static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

void TApplication::ShowException(const std::exception& e)
{
    MessageBox(exceptionText(e.what()), Title, MB_OK | MB_ICONERROR);
}

bool TApplication::helpTarget(std::string& file, QWidget*& owner) const
{
    // The active window's own help file where it has one, else the
    // application's file with the main window as owner.
    // While a modal window is open only it takes input, so it is the active
    // one even where the window system has not reported the activation yet.
    TForm* active = activeForm_;
    if (!modalStack_.empty())
        active = modalStack_.back();
    else if (auto* w = qobject_cast<TForm*>(QApplication::activeWindow()); w && w->isVisible())
        active = w;
    if (active && !active->isVisible()) active = nullptr;
    if (active && !active->HelpFile.empty()) {
        file = active->HelpFile;
        owner = active;
        return true;
    }
    file = HelpFile;
    owner = mainForm_;
    return !file.empty();
}

bool TApplication::HelpCommand(unsigned command, quintptr data)
{
    std::string file;
    QWidget* owner = nullptr;
    if (!helpTarget(file, owner)) return false;
    return rtl::WinHelpA(owner, file, command, data);
}

bool TApplication::HelpContext(int context)
{
    return HelpCommand(rtl::HELP_CONTEXT, static_cast<quintptr>(context));
}

bool TApplication::HelpJump(const std::string& topic)
{
    // The two requests travel as one, so that the jump follows only accepted
    // contents also where the viewer answers after this call has returned.
    const rtl::HelpRequestChain chain;
    if (!HelpCommand(rtl::HELP_CONTENTS, 0)) return false;
    std::string command = "JumpID(\"\",\"" + topic + "\")";
    if (command.size() > 255) {
        // Cut at 255 bytes, but never inside a multi-byte character.
        std::size_t cut = 255;
        while (cut > 0 && (static_cast<unsigned char>(command[cut]) & 0xC0) == 0x80) --cut;
        command.resize(cut);
    }
    return HelpCommand(rtl::HELP_COMMAND, reinterpret_cast<quintptr>(command.c_str()));
}

} // namespace vcl
