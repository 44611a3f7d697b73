/*
 * Packs mined-pixel records into a small form and rebuilds them, swapping reward names for
 * one-byte indexes. Both directions need the same RewardNames, not cleared in between, since an
 * index means nothing without its list.
 */
#include "map/CompactPixel.h"

namespace pixora {

uint8_t RewardNames::IndexOf(const std::string& name) {
    // A map knows a handful of rewards: a short list beats a hash.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<uint8_t>(i);
    }
    // At 255 names the list stops growing: a further name replaces the one at index 254.
    if (names.size() == UINT8_MAX) {
        names.back() = name;
        return static_cast<uint8_t>(names.size() - 1);
    }
    names.push_back(name);
    return static_cast<uint8_t>(names.size() - 1);
}

CompactPixel CompactPixel::Of(const MinePixelData& record, RewardNames& names) {
    CompactPixel e;
    e.x = record.x;
    e.y = record.y;
    e.id = record.id;
    e.userId = record.user_id;
    e.mining = record.mining;
    e.queued = record.queued;
    // The flags keep a quantity of 0 distinct from a record without content.
    if (record.content) {
        e.hasContent = true;
        e.quantity = record.content->quantity;
        if (record.content->reward) {
            e.hasReward = true;
            e.reward = names.IndexOf(record.content->reward->name);
        }
    }
    return e;
}

// Fields the compact form does not hold, such as map_id, keep their defaults.
MinePixelData CompactPixel::Record(const RewardNames& names) const {
    MinePixelData r;
    r.x = x;
    r.y = y;
    r.id = id;
    r.user_id = userId;
    r.mining = mining;
    r.queued = queued;
    if (hasContent) {
        r.content.emplace();
        r.content->quantity = quantity;
        if (hasReward) {
            r.content->reward.emplace();
            r.content->reward->name = names.At(reward);
        }
    }
    return r;
}

} // namespace pixora
