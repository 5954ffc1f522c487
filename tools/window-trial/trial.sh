# shellcheck shell=bash
# What the window trials (scripts/sound-trial, scripts/chat-trial) share, sourced by them: an
# X display of their own (Xvfb), a sound server of their own when asked, the app in its window
# through scripts/run with its screen tree (KQX_UI_TREE) written, the `ui` helper that finds
# controls by name in that tree and acts on them, and the clean-up of all of it on every exit.
#
# A trial that cannot start its display or sound server (or install them) says why and exits
# with 77, which scripts/test reports as skipped (and fails under CI, KQX_REQUIRE_TRIALS). Every
# wait has a limit: KQX_TRIAL_WAIT seconds (60 by default) for a control, two minutes for the
# window. Once the app has ended (the clean-up's TERM, after which it shuts down as a person's
# quit would), its log, the sandbox's and kqx-call's are read: a sanitizer report there (an
# error, undefined behaviour, or LeakSanitizer's leaks at exit) fails the trial, however the walk
# went. So does an app that had to be killed because it did not end after TERM: a hang at quit,
# whose report at exit is lost.
#
#   KQX_TRIAL_DIR   where the screenshots, logs and recordings go (build/<trial>)
#   KQX_BUILD_DIR   the build folder of the app (scripts/run's; scripts/test passes its own)

trial_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
trial_skip=77
trial_pids=()
trial_groups=()
trial_logs=()
trial_pulse=""
# How long the app's process group gets to end after the clean-up's TERM (LeakSanitizer's check
# at exit included) before it is killed, in tenths of a second.
trial_end_wait=300

# trial_init NAME: the trial's folders and its clean-up.
trial_init() {
  trial_name="$1"
  out="${KQX_TRIAL_DIR:-$trial_root/build/$trial_name}"
  rm -rf "$out"
  mkdir -p "$out"
  work="$(mktemp -d "${TMPDIR:-/tmp}/kqx-$trial_name.XXXXXX")"
  trap trial_cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

trial_say() { echo "$trial_name: $*"; }

trial_skip_because() {
  echo "$trial_name: skipped: $*"
  exit "$trial_skip"
}

# trial_watch GROUP LOG...: a process group the clean-up ends, and the logs of the programs in
# it, which the clean-up reads for sanitizer reports once the group has ended.
trial_watch() {
  trial_groups+=("$1")
  shift
  trial_logs+=("$@")
}

# The lines of sanitizer reports in the watched logs (AddressSanitizer, LeakSanitizer,
# UndefinedBehaviorSanitizer), each after its log's name; nothing when there is none.
trial_sanitizer_reports() {
  local log
  for log in "${trial_logs[@]}"; do
    if [ -f "$log" ]; then
      grep -E -H -m 20 'ERROR: [A-Za-z]+Sanitizer|: runtime error: |SUMMARY: [A-Za-z]+Sanitizer' "$log" || true
    fi
  done
}

trial_cleanup() {
  local status=$?
  # The app's process group first (scripts/run, the app, the sandbox, kqx-call), then the
  # sound server and the display they use.
  for group in "${trial_groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
  for group in "${trial_groups[@]}"; do
    for _ in $(seq 1 "$trial_end_wait"); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.1; done
    if kill -0 -- "-$group" 2>/dev/null; then
      echo "$trial_name: FAILED: the app did not end within $((trial_end_wait / 10)) s of TERM; killed, so nothing it would report at exit was seen" >&2
      kill -KILL -- "-$group" 2>/dev/null || true
      if ((status == 0 || status == 77)); then status=1; fi
    fi
  done
  local reports
  reports="$(trial_sanitizer_reports)"
  if [ -n "$reports" ]; then
    echo "$trial_name: FAILED: sanitizer reports in the logs of the app it ran (whole logs in $out):" >&2
    echo "$reports" >&2
    if ((status == 0 || status == 77)); then status=1; fi
  fi
  if [ -n "$trial_pulse" ]; then pulseaudio --kill 2>/dev/null || true; fi
  for pid in "${trial_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${trial_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  exit "$status"
}

# trial_install PACKAGES...: through scripts/setup; a machine that cannot install them skips.
trial_install() {
  if ! "$trial_root/scripts/setup" "$@" >"$work/setup.log" 2>&1; then
    trial_skip_because "could not install $*: $(tail -1 "$work/setup.log")"
  fi
}

# The display: Xvfb picks a free number itself and tells it, so that trials running side by
# side (or another user's X server) never collide. It offers no GLX: the app draws on the CPU
# and shows one texture, which SDL then shows through its software renderer. With GLX, SDL
# loads Mesa's software GL driver, which Xlib unloads as the app closes its display, and
# LeakSanitizer finds two of the driver's allocations (112 bytes) it can no longer place.
trial_display() {
  local number_file="$work/display"
  Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp -extension GLX 3>"$number_file" >"$work/xvfb.log" 2>&1 &
  trial_pids+=($!)
  local xvfb=$!
  for _ in $(seq 1 300); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$number_file" ] || trial_skip_because "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$number_file")"
  for _ in $(seq 1 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || trial_skip_because "the Xvfb display $DISPLAY takes no clients"
}

# The sound server: a null sink as the output, a virtual source fed by a second null sink as
# the microphone; PulseAudio's files stay in the trial's folder.
trial_sound() {
  export XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
  trial_pulse=1
  if ! pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
       --load="module-null-sink sink_name=trial_out" --log-target=file:"$work/pulse.log" 2>"$work/pulse.err"; then
    trial_skip_because "PulseAudio did not start: $(tail -1 "$work/pulse.err" "$work/pulse.log" 2>/dev/null | grep -v '^==>' | grep . | tail -1)"
  fi
  for _ in $(seq 1 300); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || trial_skip_because "PulseAudio takes no clients: $(tail -1 "$work/pulse.log")"
  pactl load-module module-null-sink sink_name=trial_feed >/dev/null
  pactl load-module module-remap-source master=trial_feed.monitor source_name=trial_mic >/dev/null
  pactl set-default-sink trial_out
  pactl set-default-source trial_mic
}

# The app in its window on a home of its own (a fresh launch), in a process group of its own
# so that the clean-up ends all of it. Built first, without a limit (a cold build is long);
# then the window gets two minutes to show its first controls.
trial_app() {
  KQX_RUN_BUILD_ONLY=1 "$trial_root/scripts/run" >"$out/build.log" 2>&1 ||
    { echo "$trial_name: the app did not build:" >&2; tail -30 "$out/build.log" >&2; exit 1; }
  export KQX_HOME="$work/home" KQX_UI_TREE="$work/screen-tree"
  export KQX_CALL_LOG="${KQX_CALL_LOG:-$out/kqx-call.log}" KQX_SANDBOX_LOG="$out/sandbox.log"
  setsid "$trial_root/scripts/run" >"$out/run.log" 2>&1 &
  local run=$!
  trial_watch "$run" "$out/run.log" "$KQX_SANDBOX_LOG" "$KQX_CALL_LOG"
  for _ in $(seq 1 1200); do
    grep -qs "^	Window	" "$KQX_UI_TREE" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  grep -qs "^	Window	" "$KQX_UI_TREE" ||
    { echo "$trial_name: the app's window did not show:" >&2; tail -30 "$out/run.log" >&2; exit 1; }
  KQX_TRIAL_WINDOW="$(xdotool search --onlyvisible --name . 2>/dev/null | head -1 || true)"
  [ -n "$KQX_TRIAL_WINDOW" ] || { echo "$trial_name: no X window of the app" >&2; exit 1; }
  export KQX_TRIAL_WINDOW
}

ui() { python3 "$trial_root/tools/window-trial/ui.py" "$@"; }

shot=0
snap() {
  shot=$((shot + 1))
  import -window root "$out/$(printf %02d $shot)-$1.png" 2>/dev/null || true
  cp "$KQX_UI_TREE" "$out/$(printf %02d $shot)-$1.tree" 2>/dev/null || true
}

# A drag from right to left across the window's middle: the welcome pages turn.
swipe_left() {
  xdotool mousemove --window "$KQX_TRIAL_WINDOW" 300 400 mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$KQX_TRIAL_WINDOW" $((300 - 250 * i / 8)) 400
    sleep 0.03
  done
  xdotool mouseup 1
}

# From the first launch to the demo seeker's chat tab: the welcome pages, the password login,
# the announcement, and the address-book matches the chat tab pushes once after a login.
trial_sign_in_seeker() {
  snap welcome
  for _ in $(seq 1 8); do
    [ -n "$(KQX_TRIAL_WAIT=1 ui wait text=登录 2>/dev/null && echo shown)" ] && break
    swipe_left
  done
  snap entrance
  ui tap text=登录
  ui tap account
  ui type 13800138000
  ui tap passwd
  ui type demo123
  snap login
  ui tap login
  ui wait class=KQTabbarButton
  if KQX_TRIAL_WAIT=10 ui wait btn 2>/dev/null; then ui tap btn; ui gone btn; fi
  ui tap class=KQTabbarButton#2
  ui wait text=通讯录好友
  snap matching
  ui tap leftBarButtonItem
  ui gone text=通讯录好友
  snap chat-tab
}
