#pragma once
// The stages a new stage server starts with: NAME.xml, NAME.inputs and NAME.meta (one line,
// `TITLE|AUTHOR|SEED`) in a folder, published into an empty database through the same checks
// as any publish. Their tokens are not kept: nobody takes them down but the server's keeper.

#include <iosfwd>
#include <string>

namespace halvo::server {

class StageDb;

// Publishes the folder's stages when `db` holds none; returns how many were published, or -1
// when the folder cannot be read. Each stage that fails a check is skipped with a line on
// `log`.
int publishSeeds(StageDb& db, const std::string& dir, std::ostream& log);

}  // namespace halvo::server
