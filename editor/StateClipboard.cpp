/*
 * Gives every caller the same function-local static clipboard.
 */
#include "editor/StateClipboard.h"

StateClipboard& getStateClipboard()
{
    static StateClipboard clipboard;
    return clipboard;
}
