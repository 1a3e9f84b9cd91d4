#pragma once
// Brackets one unit of the application's work: one dispatched input event, or one frame's
// timers and actions. The application hooks in to group what such a unit does (the game
// commits a unit's database writes together). Scopes nest; hooks see every begin and end.
#include <functional>

namespace eng {

void setWorkHooks(std::function<void()> begin, std::function<void()> end);

class WorkScope {
public:
    WorkScope();
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;
};

}  // namespace eng
