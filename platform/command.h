// Command routing by command number. Each target keeps a map of handlers;
// a command goes to the active view, then its document, then the frame, then
// the application, and the first target with an entry for it wins. Its update
// rule decides whether the command is enabled (a command without a handler is
// unavailable).
#pragma once

#include <functional>
#include <vector>

namespace vorn::platform {

// What an update rule may set for one command.
struct CmdState {
  bool enabled = true;
  int check = -1;  // -1 leaves the check mark alone, 0 clears it, 1 sets it
  bool visible = true;  // false takes the item out of its menu
};

class CommandMap {
 public:
  using Handler = std::function<void()>;
  using Update = std::function<void(CmdState&)>;

  // Adds an entry; an earlier entry for the same number stays first.
  void On(int command, Handler handler, Update update = {});
  // Adds a handler for every number in [first, last].
  void OnRange(int first, int last, std::function<void(int)> handler,
               std::function<void(int, CmdState&)> update = {});

  struct Entry {
    int first, last;
    std::function<void(int)> handler;
    std::function<void(int, CmdState&)> update;
  };
  const Entry* Find(int command) const;

 private:
  std::vector<Entry> entries_;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  CommandMap& commandMap() { return commandMap_; }
  const CommandMap& commandMap() const { return commandMap_; }

 private:
  CommandMap commandMap_;
};

class CommandRouter {
 public:
  // The targets in routing order for the current moment (null entries skipped).
  using Chain = std::function<std::vector<CommandTarget*>()>;
  explicit CommandRouter(Chain chain) : chain_(std::move(chain)) {}

  // The state of the command: disabled when no target handles it.
  CmdState State(int command) const;
  // Runs the first handler when its update rule enables it; false otherwise.
  bool Execute(int command) const;

 private:
  Chain chain_;
};

}  // namespace vorn::platform
