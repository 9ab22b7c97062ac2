#include "farming/FieldHighlight.h"

#include "core/PrefKeys.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingDetail.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Slider.h"

namespace furrow {

namespace {

enum Problem { kNoMarker };

}  // namespace

FieldHighlight::FieldHighlight() : Component(TickFrame) {}

void FieldHighlight::OnFrame() {
    if (!started_) {
        GameManager* gm = GameManager::GetInstance(GetWorld());
        const Slider* bar = gm ? gm->farmingProgress.Get() : nullptr;
        if (!bar || bar->Value() < fromProgress) return;
        started_ = true;
        if (GetWorld().Prefs().GetInt(PrefKeys::FieldHighlight, 1) == 0) return;
        MarkCellsLeft();
        return;
    }
    // A worked cell gives up its marker; the order of the rest does not matter.
    for (std::size_t i = 0; i < marked_.size();) {
        const FarmableCell* cell = marked_[i].cell.Get();
        if (cell && !cell->Worked()) {
            ++i;
            continue;
        }
        if (Object* m = marked_[i].marker.Get()) GetWorld().Destroy(m);
        marked_[i] = marked_.back();
        marked_.pop_back();
    }
}

// The field's cells are its children (the grid builds them there).
void FieldHighlight::MarkCellsLeft() {
    if (!marker)
        return ReportOnce(reported_, kNoMarker, *this, "FieldHighlight: marker is not set");
    Object& field = GetObject();
    std::vector<FarmableCell*> left;
    for (std::size_t i = 0; i < field.ChildCount(); ++i) {
        Object* child = field.Child(i);
        FarmableCell* cell = child ? child->GetComponent<FarmableCell>() : nullptr;
        if (cell && !cell->Worked() && child->ActiveInHierarchy()) left.push_back(cell);
    }
    for (FarmableCell* cell : left) {
        // Beside the cells rather than under one, so a cell's own scale does not stretch it.
        Object* m = Instantiate(GetWorld(), marker, &field);
        if (!m) return;  // the template is broken: the copy has said so
        m->SetPosition(cell->GetObject().Position());
        marked_.push_back({cell, m});
    }
}

}  // namespace furrow
