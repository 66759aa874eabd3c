// What the registration form's files share besides the form's own members:
// a database step whose error goes to the platform's box, and the blank test
// of a field.
#pragma once

#include "db/DbError.h"
#include "common/GpLib.h"

#include <QLineEdit>
#include <QString>
#include <exception>

// A database step of the form's commands: a database error goes to the
// platform's box and the command stops.
template <class F>
bool guarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ShowError(vln::db::errorText(e));
        return false;
    }
}

// A field that holds nothing but blanks.
inline bool isBlank(const QLineEdit* e)
{
    return e->text().trimmed().isEmpty();
}
