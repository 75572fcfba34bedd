#include "program_table.h"

#include <cstdio>
#include <cstring>

ItemName law_item_name(const Prompt& law, int item)
{
    ItemName name;
    std::snprintf(name.text, sizeof name.text, "%c(%d)", law.letter, law_entry_of_item(law, item));
    return name;
}

// " Samples(<10000) = " names "Samples"; an index such as the one of "p(2)=" is part of
// the name.
DisplayName display_name(const Prompt& prompt)
{
    DisplayName name;
    const char* text = prompt.text;
    if (is_law(prompt)) {
        std::snprintf(name.text, sizeof name.text, "%s", text);
        return name;
    }
    while (*text == ' ')
        ++text;
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '='))
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '(')
            continue;
        std::size_t j = i + 1;
        while (j < length && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < length && text[j] == ')' && j > i + 1)
            continue;
        length = i;
        while (length > 0 && text[length - 1] == ' ')
            --length;
        break;
    }
    if (length >= sizeof name.text)
        length = sizeof name.text - 1;
    std::memcpy(name.text, text, length);
    name.text[length] = '\0';
    return name;
}
