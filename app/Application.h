#pragma once
// The application object: the one guard at the event loop that stands in for the desktop's
// default error display. An exception that leaves an event handler is shown in an error box with
// its text, and the program goes on with the next event.

#include <QApplication>

#include <exception>
#include <utility>

namespace app {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of the exception in flight (or of the given one) in an error box.
void ShowException(std::exception_ptr error);

// A slot that never lets an exception unwind through Qt's own code (a menu, a combo box, the
// signal machinery): the handler's exception is shown like the event loop's guard shows it, and
// the rest of the handler is skipped. The slot's arguments are not handed on.
template <class Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&...) {
        try {
            handler();
        } catch (...) {
            ShowException(std::current_exception());
        }
    };
}

}  // namespace app
