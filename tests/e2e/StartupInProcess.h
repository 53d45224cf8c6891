#pragma once
// The program's own start-up (Tt's creation handler: the databases and every global object) run
// in the test's process with scripted message boxes. The objects and both databases are
// released, and the earlier message boxes put back, when this ends.

#include <memory>

#include "app/objetos.h"
#include "app/tablas.h"
#include "foundation/DBobj.h"
#include "platform/MessageBox.h"

namespace e2e {

class StartupInProcess {
public:
    StartupInProcess()
        : boxes_(std::make_shared<platform::ScriptedMessageBoxes>()), previous_(platform::SetMessageBoxes(boxes_)) {
        startup_.FormCreate({});
    }
    ~StartupInProcess() {
        app::LiberarObjetos();
        foundation::DBAduana().reset();
        foundation::DBCarga().reset();
        platform::SetMessageBoxes(previous_);
    }
    StartupInProcess(const StartupInProcess&) = delete;
    StartupInProcess& operator=(const StartupInProcess&) = delete;

    // The boxes the start-up showed.
    const platform::ScriptedMessageBoxes& boxes() const { return *boxes_; }

private:
    std::shared_ptr<platform::ScriptedMessageBoxes> boxes_;
    std::shared_ptr<platform::MessageBoxes> previous_;
    app::Tt startup_;
};

}  // namespace e2e
