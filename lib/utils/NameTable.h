// The process-wide table of interned names: one text per name, whatever the case of its ASCII letters.
#pragma once

#include "utils/BlockPool.h"

#include <cstddef>
#include <memory>
#include <vector>

class NameTable {
public:
    // Names added since the last compaction live in a search tree; Compact moves them into the sorted array
    // once the tree holds more than this many.
    static constexpr size_t kCompactThreshold = 1024;

    NameTable();
    ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The process-wide table, created on first use and never destroyed.
    static NameTable& Instance();

    // Returns the one pointer for this name: the first spelling seen, compared without ASCII case. Null when
    // the text pool can't get memory (nothing is entered then).
    const char* Intern(const char* text);

    // Moves the search tree's names into the sorted array when the tree holds more than kCompactThreshold.
    // Texts never move, so every pointer handed out stays valid and unique.
    void Compact();

    size_t ArraySize() const { return m_array.size(); }
    size_t TreeSize() const;
    const BlockPool& TextPool() const { return m_textPool; }

private:
    struct SearchTree;

    std::vector<const char*> m_array; // sorted by the name comparison
    std::unique_ptr<SearchTree> m_tree;
    BlockPool m_textPool;
};
