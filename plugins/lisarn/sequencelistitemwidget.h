#pragma once

// Placeholder: the widget of one sequence step.
