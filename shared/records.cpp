/*
 * Allocates count texts with new[] and frees them, and whole SearchEbay results with their
 * records, using the matching delete forms.
 */
#include "records.h"

#include <cstring>

char* NewText(std::string_view text)
{
    char* copy = new char[text.size() + 1];
    // The copy is skipped for empty text, whose data pointer may be null; the terminator is
    // written either way.
    if (!text.empty())
        std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void FreeText(char* text)
{
    delete[] text;
}

void DisposeReturning(TReturning* result)
{
    if (!result)
        return;
    if (result->items) {
        for (TAuction* record : *result->items)
            delete record;
        delete result->items;
    }
    FreeText(result->total);
    delete result;
}
