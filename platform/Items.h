#pragma once
// Plain items that the domain fills and the dialogs copy into their Qt widgets.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One entry of a combo box: its text and the key it carries (the original's item object).
struct ComboItem {
    std::string text;
    std::int64_t key = 0;
    friend bool operator==(const ComboItem&, const ComboItem&) = default;
};

// The items of a combo box and its selection (-1: nothing selected).
struct ComboItems {
    std::vector<ComboItem> items;
    int itemIndex = -1;

    void Clear() { items.clear(); itemIndex = -1; }
    void Add(std::string text, std::int64_t key) { items.push_back({std::move(text), key}); }
};

// One row of a list view.
struct ListItem {
    std::string caption;
    std::vector<std::string> subItems;
    int imageIndex = -1;
    int stateIndex = -1;
    bool checked = false;
    std::int64_t key = 0;  // the item's data
    friend bool operator==(const ListItem&, const ListItem&) = default;
};

using ListItems = std::vector<ListItem>;

}  // namespace platform
