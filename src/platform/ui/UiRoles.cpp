/*
 * Answers which interface roles a component has, as bit flags, and remembers the answer by its
 * dynamic type. The first component of a type goes through a row of dynamic_casts; later ones are
 * found by the address of their type_info. A lookup can change the one shared table and takes no
 * lock, so calls must not overlap.
 */
#include "platform/ui/UiRoles.h"

#include <typeinfo>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiPainter.h"

namespace furrow {
namespace {

// Open addressing on the address of the type's type_info. A type whose type_info exists twice
// (one per shared library) just gets two entries with the same roles.
class RoleTable {
public:
    std::uint16_t Find(const Component& c) {
        const std::type_info* type = &typeid(c);
        // The size stays a power of two, so the mask can replace a modulo.
        if (slots_.empty()) slots_.resize(64);
        const std::size_t mask = slots_.size() - 1;
        // Ends because Insert keeps at least half the slots empty.
        for (std::size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.type == type) return s.roles;
            if (!s.type) return Insert(c, type);
        }
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        std::uint16_t roles = 0;
    };

    static std::size_t Hash(const std::type_info* t) {
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9e3779b97f4a7c15ull >> 17);
    }

    // The result depends on the type alone, which is why one object can answer for all of its
    // type.
    static std::uint16_t Classify(const Component& c) {
        std::uint16_t r = 0;
        if (dynamic_cast<const RectTransform*>(&c)) r |= UiRoles::kRectTransform;
        if (dynamic_cast<const Canvas*>(&c)) r |= UiRoles::kCanvas;
        if (dynamic_cast<const CanvasGroup*>(&c)) r |= UiRoles::kCanvasGroup;
        if (dynamic_cast<const Graphic*>(&c)) r |= UiRoles::kGraphic;
        if (dynamic_cast<const IUiDrawHandler*>(&c)) r |= UiRoles::kDrawHandler;
        if (dynamic_cast<const Selectable*>(&c)) r |= UiRoles::kSelectable;
        if (dynamic_cast<const ScrollView*>(&c)) r |= UiRoles::kScrollView;
        return r;
    }

    std::uint16_t Insert(const Component& c, const std::type_info* type) {
        const std::uint16_t roles = Classify(c);
        // With 64 slots the 33rd type gives 66 > 64 and doubles the table. Slots depend on the
        // mask, so old entries are placed, and counted, again.
        if ((count_ + 1) * 2 > slots_.size()) {
            std::vector<Slot> old(slots_.size() * 2);
            old.swap(slots_);
            count_ = 0;
            for (const Slot& s : old)
                if (s.type) Place(s);
        }
        Place({type, roles});
        return roles;
    }

    // Needs a free slot and a type not yet present.
    void Place(const Slot& slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Hash(slot.type) & mask;
        while (slots_[i].type) i = (i + 1) & mask;
        slots_[i] = slot;
        ++count_;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace

std::uint16_t UiRoles::Of(const Component& component) {
    static RoleTable table;
    return table.Find(component);
}

}  // namespace furrow
