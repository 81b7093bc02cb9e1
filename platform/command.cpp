/*
 * Looks up the handler for a command number, then runs it or reports its state. On and OnRange
 * append to one list, a single number being stored as a range of one, and Find takes the first
 * match. State and Execute both go through Route, which asks the chain for its targets afresh on
 * each call.
 */
#include "platform/command.h"

namespace vorn::platform {

void CommandMap::On(int command, Handler handler, Update update) {
  // A missing update must stay an empty function: wrapped in the lambda it would test as present
  // and throw when called.
  entries_.push_back({command, command,
                      [h = std::move(handler)](int) { h(); },
                      update ? std::function<void(int, CmdState&)>(
                                   [u = std::move(update)](int, CmdState& s) { u(s); })
                             : nullptr});
}

void CommandMap::OnRange(int first, int last, std::function<void(int)> handler,
                         std::function<void(int, CmdState&)> update) {
  entries_.push_back({first, last, std::move(handler), std::move(update)});
}

// The pointer is into the vector, so adding another entry can invalidate it.
const CommandMap::Entry* CommandMap::Find(int command) const {
  for (const Entry& e : entries_)
    if (command >= e.first && command <= e.last) return &e;
  return nullptr;
}

namespace {
const CommandMap::Entry* Route(const CommandRouter::Chain& chain, int command) {
  for (CommandTarget* target : chain())
    if (target)
      if (const CommandMap::Entry* e = target->commandMap().Find(command)) return e;
  return nullptr;
}
}  // namespace

CmdState CommandRouter::State(int command) const {
  CmdState state;
  const CommandMap::Entry* e = Route(chain_, command);
  if (!e) {
    state.enabled = false;
    return state;
  }
  if (e->update) e->update(command, state);
  return state;
}

bool CommandRouter::Execute(int command) const {
  const CommandMap::Entry* e = Route(chain_, command);
  if (!e) return false;
  // The rule is asked again at execution; a disabled entry stops the command and no later target
  // is tried.
  CmdState state;
  if (e->update) e->update(command, state);
  if (!state.enabled) return false;
  e->handler(command);
  return true;
}

}  // namespace vorn::platform
