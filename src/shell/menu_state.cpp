/*
 * Holds the item records and selection that start-up, statuses and menu share.
 */
#include "shell/menu_state.h"

MenuItem menu_items[kMenuItemCount + 1];
uint8_t selected_item = Menu::Computer;
