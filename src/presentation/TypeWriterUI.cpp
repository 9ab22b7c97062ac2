#include "presentation/TypeWriterUI.h"

#include <algorithm>
#include <cstdint>

#include "gameplay/GameManager.h"
#include "platform/engine/Reflection.h"
#include "platform/ui/Graphic.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

namespace {

// The typing steps count 16-bit text units, as the texts are authored; the element holds UTF-8.
std::u16string ToUnits(const std::string& utf8) {
    std::u16string out;
    // The lead byte gives the length, and each following byte must start with bits 10 and adds six
    // bits: C3 A9 starts at 3 and becomes 0xE9. A malformed sequence yields one replacement
    // character and moves on by a single byte, so decoding resumes at the next one.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80           ? 1
                           : (b >> 5) == 0x6  ? 2
                           : (b >> 4) == 0xE  ? 3
                           : (b >> 3) == 0x1E ? 4
                                              : 0;
        char32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points above 0xFFFF need two units: 0x1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void Append(std::string& out, char32_t cp) {
    // The size of the code point picks one to four bytes; 0x20AC falls in the third range and
    // becomes E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A character typed half-way (the first unit of a pair) is left out until its second unit
// comes; the element only ever holds whole characters.
std::string ToUtf8(const std::u16string& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            Append(out,
                   0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (!high && !low) {
            Append(out, u);
        }
    }
    return out;
}

void DropLast(std::u16string& units, std::size_t count) {
    // The minimum keeps the subtraction from wrapping when fewer units are left than asked for, as
    // with an empty text.
    units.erase(units.size() - std::min(count, units.size()));
}

}  // namespace

void TypeWriterUI::OnEnabled() {
    _text = GetObject().GetComponent<Text>();
    if (!_text) return;
    // Hidden (a state that hides the dialogue canvas for a moment) and shown again with nothing
    // else written: the line goes on where it stopped, rather than being cut to its fragment or
    // typed a second time.
    const bool resume = began_ && _text->text == written_;
    if (!resume) {
        writer = _text->text;
        _text->text.clear();
        typed_ = 0;
    }
    StartSequence(TypeWriterText(!resume));
}

Sequence TypeWriterUI::TypeWriterText(bool fresh) {
    const std::u16string full = ToUnits(writer);
    const std::u16string cursor = ToUnits(leadingChar);
    std::u16string& shown = shown_;
    // The element's text as units: what this sequence wrote, unless someone replaced it.
    auto current = [&] {
        if (_text && _text->text != written_) shown = ToUnits(_text->text);
    };
    auto put = [&] {
        written_ = ToUtf8(shown);
        if (_text) _text->text = written_;
    };
    const Time& time = GetTime();
    const std::int64_t step = Time::ToTicks(timeBtwChars);
    // When the next character is due, in scaled ticks; a frame longer than the step types
    // every character that fell due in it, so a line takes as long at 6 frames a second as
    // at 60.
    std::int64_t due = 0;
    auto untilDue = [&] { return Time::ToSeconds(due - time.TicksSinceStart()); };

    began_ = true;
    if (fresh) {
        typedOut_ = false;
        shown = leadingCharBeforeDelay ? cursor : std::u16string();
        put();
        due = Time::AddTicks(time.TicksSinceStart(), Time::ToTicks(delayBeforeStart));
        co_await Wait(delayBeforeStart);
    } else {
        due = Time::AddTicks(time.TicksSinceStart(), step);
        co_await Wait(timeBtwChars);
    }
    std::int64_t soundFrame = -1;
    for (; typed_ < full.size(); ++typed_) {
        if (time.TicksSinceStart() < due) co_await Wait(untilDue());
        current();
        if (!shown.empty()) {
            DropLast(shown, cursor.size());
            // One click a frame: characters typed together would only sound louder.
            if (soundFrame != time.FrameCount()) {
                soundFrame = time.FrameCount();
                if (SoundManager* sm = SoundManager::Instance(GetWorld())) sm->PlayTypeSound();
            }
        }
        shown += full[typed_];
        shown += cursor;
        put();
        due = Time::AddTicks(due, step);
    }
    if (!typedOut_) {
        if (time.TicksSinceStart() < due) co_await Wait(untilDue());
        if (!cursor.empty()) {
            current();
            DropLast(shown, cursor.size());
            put();
        }
        typedOut_ = true;
    }
    GameManager* gm = GameManager::GetInstance(GetWorld());
    if (gm && gm->state == GameplayScreens::CutScene) co_return;
    co_await Wait(0.5);
    if ((gm = GameManager::GetInstance(GetWorld()))) gm->OnObjectiveOKButton();
}

void RegisterTypeWriterUITypes() {
    RegisterType<TypeWriterUI>("TypeWriterUI");
}

}  // namespace furrow
