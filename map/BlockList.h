#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace pixora {

// A list of records held in blocks of a fixed size: it grows without copying
// what it holds (a big answer's records never exist twice while they are
// added), and the blocks already used up can go before the rest. Every
// list's blocks take the same bytes, so a block one list lets go is the room
// of the next block of another (an answer's records go as the waiting ones
// come).
template <class T> class BlockList {
public:
    static constexpr size_t blockBytes = 192 * 1024;
    static constexpr size_t blockCount = blockBytes / sizeof(T);

    void push_back(const T& value) {
        if (count % blockCount == 0)
            blocks.push_back(std::make_unique_for_overwrite<T[]>(blockCount));

        blocks[count / blockCount][count % blockCount] = value;
        ++count;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Element i; not for one in a block already released.
    const T& operator[](size_t i) const { return blocks[i / blockCount][i % blockCount]; }
    T& operator[](size_t i) { return blocks[i / blockCount][i % blockCount]; }
    // Frees the blocks that lie wholly before index end: their elements are
    // not read again. The size stays.
    void ReleaseBefore(size_t end) {
        for (size_t b = 0; b < end / blockCount && b < blocks.size(); ++b)
            blocks[b].reset();
    }
    void clear() {
        std::vector<std::unique_ptr<T[]>>().swap(blocks);
        count = 0;
    }

    class Iterator {
    public:
        Iterator(const BlockList& list, size_t at) : list(&list), at(at) {}
        const T& operator*() const { return (*list)[at]; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        const BlockList* list;
        size_t at;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, count}; }

private:
    std::vector<std::unique_ptr<T[]>> blocks;
    size_t count = 0;
};

} // namespace pixora
