/*
 * Picks the store from the text of `where`: a PostgreSQL URL by its lower-case prefix, an empty
 * string refused, anything else an SQLite path.
 */
#include "server/stage_db.h"

#include <string_view>

namespace halvo::server {

std::unique_ptr<StageDb> StageDb::open(const std::string& where, std::string& error) {
    std::string_view w = where;
    if (w.starts_with("postgresql://") || w.starts_with("postgres://")) return openPostgresStageDb(where, error);
    if (where.empty()) {
        error = "no database named";
        return nullptr;
    }
    return openSqliteStageDb(where, error);
}

}  // namespace halvo::server
