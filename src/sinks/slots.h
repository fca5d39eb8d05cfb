// The slots of the sinks' memos: the text of a shared part of a line
// (line/line.h) is kept in the slot its address tells, with the part held
// (its `held` member) so that the address stays its own.  A part that comes
// to a slot another holds takes it.  `slots` is a power of two; a table is
// a vector of that many slots, empty until the first part is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zeeman {

inline std::size_t SlotOf(const void* part, std::size_t slots) {
  const std::uint64_t a = reinterpret_cast<std::uintptr_t>(part);
  return static_cast<std::size_t>((a >> 4) * 0x9e3779b97f4a7c15u >> 40) & (slots - 1);
}

// The entry of `part`, or null.
template <class Entry>
const Entry* FindInSlot(const std::vector<std::unique_ptr<Entry>>& table, const void* part,
                        std::size_t slots) {
  if (table.empty()) return nullptr;
  const std::unique_ptr<Entry>& slot = table[SlotOf(part, slots)];
  return slot && slot->held.get() == part ? slot.get() : nullptr;
}

// The entry of the slot `part` tells, made where the slot is empty: the
// caller fills it (its strings keep their room from the entry before).
template <class Entry>
Entry& SlotEntry(std::vector<std::unique_ptr<Entry>>& table, const void* part, std::size_t slots) {
  if (table.empty()) table.resize(slots);
  std::unique_ptr<Entry>& slot = table[SlotOf(part, slots)];
  if (!slot) slot = std::make_unique<Entry>();
  return *slot;
}

// Keeps `entry` in the slot of its part; the entry kept.
template <class Entry>
const Entry& KeepInSlot(std::vector<std::unique_ptr<Entry>>& table, Entry entry,
                        std::size_t slots) {
  if (table.empty()) table.resize(slots);
  std::unique_ptr<Entry>& slot = table[SlotOf(entry.held.get(), slots)];
  if (slot) {
    *slot = std::move(entry);
  } else {
    slot = std::make_unique<Entry>(std::move(entry));
  }
  return *slot;
}

}  // namespace zeeman
