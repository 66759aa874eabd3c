// A database step of the registration form's commands: a database error goes
// to the platform's box and the command stops. Shared by the form's files.
#pragma once

#include "db/DbError.h"
#include "common/GpLib.h"

#include <QString>
#include <exception>

template <class F>
bool guarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const vln::db::DbError*>(&e);
        ShowError(db ? db->message() : QString::fromUtf8(e.what()));
        return false;
    }
}
