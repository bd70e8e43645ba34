#pragma once

// Placeholder: the sequence builder.
