#pragma once
// The built stage as JSON, shared by `halvo-sim dump` and `halvo-sim edit`.

#include <string>

namespace halvo {

class HalvosEngine;
class JsonWriter;

// Writes the stage's pieces as one JSON object at the writer's place.
void dumpStage(JsonWriter& j, const HalvosEngine& e);
// The same object on its own.
std::string dump(const HalvosEngine& e);

}  // namespace halvo
