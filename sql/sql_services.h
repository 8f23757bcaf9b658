// The SQL layer's services to the engine, installed once at engine start by
// whoever starts the engine (the components' session, the tests): today the
// compiler of tables' calculated fields. Without it a calculated field of a
// table reads empty (NULL).
//
// Requires: called before any cursor is opened in another thread; calling
// it again installs the same services and changes nothing.
#pragma once

void InitializeSqlServices();
