// Memory and time of reading a level from its bytes, for files made up the worst ways a level reader
// can meet: many short lines, many sections, many entries, long lines, UTF-16. Memory is the peak of
// the heap while the bytes are read, counting the bytes themselves (the reader takes them over),
// against the file's size; time should grow with the size and nothing else.

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "levels/LevelFile.h"
#include "levels/LevelWriter.h"

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void Count(void* block) {
    if (block == nullptr) {
        return;
    }
    const std::size_t now = inUse += malloc_usable_size(block);
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    Count(block);
    return block;
}

void Release(void* block) noexcept {
    if (block != nullptr) {
        inUse -= malloc_usable_size(block);
        std::free(block);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}

namespace {

// Repeats the unit up to size bytes.
std::string Repeat(const std::string& unit, std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() + unit.size() <= size) {
        bytes += unit;
    }
    return bytes;
}

std::string SectionHeader(std::size_t row, std::size_t column) {
    std::string header = "[";
    header += std::to_string(row);
    header += '_';
    header += std::to_string(column);
    header += "]\n";
    return header;
}

std::string ManySections(std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0;; ++i) {
        const std::string header = SectionHeader(i % 25 + 1, i);
        if (bytes.size() + header.size() > size) {
            return bytes;
        }
        bytes += header;
    }
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct Shape {
    const char* name;
    std::string (*make)(std::size_t size);
    bool fixedSize = false;  // the same file whatever size is asked for
};

const Shape Shapes[] = {
    {"short lines", [](std::size_t size) { return "[1_1]\n" + Repeat("a\n", size - 6); }},
    {"short entries", [](std::size_t size) { return "[1_1]\n" + Repeat("left=1\n", size - 6); }},
    {"empty sections", [](std::size_t size) { return Repeat("[1_1]\n", size); }},
    {"distinct sections", ManySections},
    {"one long line", [](std::size_t size) { return "[1_1]\nleft=" + std::string(size - 11, '7'); }},
    {"UTF-16 short lines", [](std::size_t size) { return Utf16("[1_1]\n" + Repeat("a\n", size / 2 - 7)); }},
    {"a real level",
     [](std::size_t) {
         tessaroll::Level level;
         for (auto& row : level.cells) {
             row.fill(tessaroll::TBrick{
                 .visible = true, .typ = 4, .left = 10, .top = 20, .right = 60, .bottom = 40});
         }
         return tessaroll::LevelFileBytes(level);
     },
     true},
};

}  // namespace

int main() {
    // The names a level looks up are set up once per program, not per read.
    tessaroll::ReadLevelBytes("[1_1]\nvisible=1\n");
    std::printf("%-20s %10s %12s %8s %10s %10s\n", "file", "bytes", "peak heap", "x size", "ms", "ns/byte");
    for (const Shape& shape : Shapes) {
        for (const std::size_t size : {std::size_t{1} << 20, tessaroll::MaxLevelFileBytes}) {
            std::string bytes = shape.make(size);
            bytes.shrink_to_fit();  // as a file is read: into exactly its size
            const std::size_t length = bytes.size();
            const std::size_t held = bytes.capacity();
            const std::size_t before = inUse.load();
            peak = before;
            const auto start = std::chrono::steady_clock::now();
            const tessaroll::LevelReadResult result = tessaroll::ReadLevelBytes(std::move(bytes));
            const auto elapsed = std::chrono::steady_clock::now() - start;
            // The bytes were allocated before the read began: add them to what the read added.
            const double peakBytes = static_cast<double>(peak.load() - before) + static_cast<double>(held);
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            std::printf("%-20s %10zu %12.0f %8.2f %10.2f %10.2f%s\n", shape.name, length, peakBytes,
                        peakBytes / static_cast<double>(length), ms, ms * 1e6 / static_cast<double>(length),
                        result.error == tessaroll::LevelReadError::None ? "" : "  (refused)");
            if (shape.fixedSize) {
                break;
            }
        }
    }
    return 0;
}
