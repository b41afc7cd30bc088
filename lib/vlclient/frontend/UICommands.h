// The console commands of the UI ("quit", "ui_" page and property commands), owned by the UI controller.
#pragma once

// The UI controller makes the one command handler at its construction and deletes it first at its teardown;
// the handler's tokens live as long as it does.
class UICommands {
public:
    virtual ~UICommands() = default;
};
