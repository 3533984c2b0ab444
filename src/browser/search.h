// The product search over the pre-loaded categories.
#pragma once

void search_products();
