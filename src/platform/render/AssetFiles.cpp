/*
 * Loads one JSON asset into a caller's record through the reflection registry, checking the type
 * name before any field is written. Problems are appended to the caller's error list.
 */
#include "platform/render/AssetFiles.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace furrow {

bool ReadRecordFile(Assets& assets, const std::string& relative, std::type_index type, void* record,
                    std::vector<std::string>& errors) {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info) {
        errors.push_back(relative + ": the record type is not registered");
        return false;
    }
    std::string error;
    auto j = assets.ReadJson(relative, &error);
    if (!j) {
        errors.push_back(error);
        return false;
    }
    LoadContext ctx;
    ctx.file = relative;
    ctx.errors = &errors;
    ctx.assets = &assets;
    if (!j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
        ctx.Error("expected {\"type\": \"" + info->name + "\", \"fields\": {...}}");
        return false;
    }
    if ((*j)["type"].get<std::string>() != info->name) {
        ctx.Error("expected an asset of type " + info->name + ", the file holds a " +
                  (*j)["type"].get<std::string>());
        return false;
    }
    ctx.component = info->name;
    // The list may already hold errors from other files, so success means that this call added
    // none.
    const std::size_t before = errors.size();
    // A file without "fields" leaves the record as it came. After a failure here the record may be
    // partly filled, so callers should discard it.
    if (j->contains("fields")) info->ReadFields(record, (*j)["fields"], ctx);
    for (const auto& [k, v] : j->items())
        if (k != "type" && k != "fields") ctx.Error("unknown key \"" + k + "\"");
    return errors.size() == before;
}

}  // namespace furrow
