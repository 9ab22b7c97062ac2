#pragma once

// Edits a scene or prefab file the way the level editor would, changing only the values it
// rewrites: the rest of the file keeps its bytes, layout and comments-free formatting.
#include <optional>
#include <string>
#include <vector>

namespace furrow {

class World;

namespace scene_edit {

struct Edited {
    std::string text;                // the whole file after the edit
    std::vector<std::string> notes;  // one line per change, for the console
};

// Sets the points_objs of every LineRendererPathDrawer and the path_objs of every
// UM_EditorPath to their object's active descendants (any depth, in hierarchy order, the
// object itself excluded), giving each such descendant an id when it has none. A prefab
// instance below a path counts as one point; what its prefab holds is not the scene's to name.
// Null with a message on a file that is not a scene or prefab.
std::optional<Edited> RefreshPaths(const std::string& text, std::string* error);

// Replaces the children of every object with a GridGeneratorEditor by the cells its Recreate
// builds: copies of the cell template (prefab instances, or copies of the template object
// with ids of their own), placed and named as the game places and names them. file is the
// assets-relative name under which the world's assets find the same text.
std::optional<Edited> RecreateGrids(World& world, const std::string& file, const std::string& text,
                                    std::string* error);

}  // namespace scene_edit
}  // namespace furrow
