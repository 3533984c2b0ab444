// The kit's controls, registered with the run time.
#include "kit/controls.h"
#include "kit/iconbox.h"
#include "kit/kit.h"

// Binds six control kinds to the functions the run time builds them with, one factory a kind, and
// then calls register_iconbox_control.
void register_kit_controls() {
  register_control_factory(ControlKind::WindowEx, make_window_skin);
  register_control_factory(ControlKind::PictureEx, make_picture);
  register_control_factory(ControlKind::LabelEx, make_label);
  register_control_factory(ControlKind::EditboxEx, make_edit_box);
  register_control_factory(ControlKind::ButtonEx, make_skin_button);
  register_control_factory(ControlKind::SuperbuttonEx, make_super_button);
  register_iconbox_control();
}
