#pragma once

// The kinetic pan widget's tunables, each named once: the flick, the spring, the friction, the
// kinetic timer and its frame-time smoothing. Velocities are in pixels per millisecond.
namespace zorvo {

// A release's velocity is multiplied by the gain, then held to the maximum per axis.
constexpr float kPanFlickGain = 2.0f;
constexpr float kPanMaxVelocity = 3.0f;
// Below it an axis counts as stopped.
constexpr float kPanMinVelocity = 0.005f;
// While overshooting: pull back per pixel beyond the end, and share of the velocity removed, per
// step.
constexpr float kPanSpringConstant = 0.0013f;
constexpr float kPanSpringDamping = 0.33f;
// Velocity lost per millisecond.
constexpr float kPanFriction = 0.002f;
// A tap on content moving faster than this only stops it.
constexpr float kPanTapStopVelocity = 0.0f;

// The one timer of flicks, springs and eased scrolls.
constexpr int kPanTimerMs = 8;
// The integration step, and the frame time above which a frame counts as long; a steady frame
// time outside 16..32 ms changes the step only after this many ticks in a row.
constexpr int kPanStepMs = 16;
constexpr int kPanLongFrameMs = 32;
constexpr int kPanDriftTicks = 32;
// An animated scroll to a fraction of the range.
constexpr int kPanFractionScrollMs = 170;

// Offsets closer than this are the same offset; a stopped axis this close to its end snaps onto
// it.
constexpr double kPanOffsetTolerance = 0.00001;
constexpr double kPanSnapDistance = 1.0;

}  // namespace zorvo
