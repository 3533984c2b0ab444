// Small templates of our own and the set-up that every run-time test shares.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "runtime/control.h"
#include "runtime/host.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

ControlTemplate make_control(ControlKind kind, const std::string& name, int left = 0, int top = 0,
                             int width = 0, int height = 0);
WindowTemplate make_window(WindowId id, const std::string& name, int width, int height);
Handler bind(std::function<void(const Event&)> handler);

// Installs a fresh recording host, registers the kit's controls and loads the templates.
RecordingHost& start_runtime(std::vector<WindowTemplate> templates);

// UI thread.
QWidget* widget_of(WindowId window, const std::string& control);

// An encoded picture of one colour.
Bytes png_of(int width, int height, QColor colour);
// Where a test leaves a picture for a person to look at.
std::string output_path(const std::string& name);
