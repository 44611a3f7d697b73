#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixora {

// A list of pointers that keeps its first N entries inside itself, so the
// common object with one or two components needs no allocation for the list
// (a map of a million cells saves a million small blocks). Same size as a
// std::vector; grows on the heap past N.
template <class T, size_t N> class SmallPointerVector {
    static_assert(N >= 1, "an inline capacity of at least one");

public:
    SmallPointerVector() = default;
    SmallPointerVector(const SmallPointerVector&) = delete;
    SmallPointerVector& operator=(const SmallPointerVector&) = delete;
    ~SmallPointerVector() {
        if (OnHeap())
            delete[] heap;
    }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T** begin() { return Data(); }
    T** end() { return Data() + count; }
    T* const* begin() const { return Data(); }
    T* const* end() const { return Data() + count; }
    T*& operator[](size_t i) { return Data()[i]; }
    T* operator[](size_t i) const { return Data()[i]; }
    std::span<T* const> Span() const { return {Data(), count}; }

    void push_back(T* item) {
        if (count == capacity)
            Grow();
        Data()[count++] = item;
    }
    // Inserts item before the entry at index (at the end when index == size()).
    void Insert(size_t index, T* item) {
        if (count == capacity)
            Grow();
        T** data = Data();
        std::copy_backward(data + index, data + count, data + count + 1);
        data[index] = item;
        ++count;
    }
    // Removes every entry equal to item; the others keep their order.
    void EraseValue(const T* item) {
        T** data = Data();
        T** kept = std::remove(data, data + count, item);
        count = static_cast<uint32_t>(kept - data);
    }

private:
    bool OnHeap() const { return capacity > N; }
    T** Data() { return OnHeap() ? heap : inlineItems; }
    T* const* Data() const { return OnHeap() ? heap : inlineItems; }
    void Grow() {
        uint32_t bigger = capacity * 2;
        T** grown = new T*[bigger];
        std::copy(Data(), Data() + count, grown);
        if (OnHeap())
            delete[] heap;
        heap = grown;
        capacity = bigger;
    }

    union {
        T* inlineItems[N];
        T** heap;
    };
    uint32_t count = 0;
    uint32_t capacity = N;
};

} // namespace pixora
