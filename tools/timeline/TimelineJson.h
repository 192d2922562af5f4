#pragma once
#include "tools/timeline/TimelineSource.h"

#include <string>

namespace Kelvane::Tools {

// Reads our timeline source text:
//   {"version": 2,
//    "layers": [{"id": 1, "type": "channel" | "graphic" | "frames", "ref": 10, "parent": 0,
//                "position": [x, y], "pivot": [x, y], "size": [w, h], "name": "ball",
//                "start": -1, "stop": -1, "end": -1}],
//    "channels": [{"id": 10, "end": 0,
//                  "curves": [{"slot": "x" | "y" | "scaleX" | "scaleY" | "rotation" | "alpha",
//                              "ease": 0, "strength": 0,
//                              "keys": [[time, value], [time, value, in, out], ...]}]}],
//    "frameLists": [{"id": 5, "frames": [[time, graphic id, offset x, offset y], ...]}]}
// Keys given as [time, value] get the controls of a straight segment. Only
// "id" and the key lists are required; the rest has the writer's defaults.
// False with "where: what" in _error when the text is not such a document.
bool ReadTimelineJson(const std::string& _text, TimelineSource& _source, std::string& _error);

} // namespace Kelvane::Tools
