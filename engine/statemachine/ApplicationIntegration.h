#pragma once

#include "dbm/DbmServices.h"

// Stand-in for the application integration's base until it lands: the answers the dictionaries
// need of the editor field. The host implementations derive from it.
class ZVApplicationIntegration : public ZVFieldQueries {
public:
    virtual ~ZVApplicationIntegration() = default;
    // A key-code table position as the editor wants it: the base turns 40 into 0.
    int TranslateKeyCode(int position) override { return position == 40 ? 0 : position; }
    // The editor's field setting, and whether its field is a password, URL or e-mail field.
    int GetFieldSetting() override { return 0; }
    bool IsRestrictedField() override { return false; }
};
