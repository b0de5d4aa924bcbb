# Scenarios of the test guest, sourced by /init. Each runs tavlin-cli
# against the emulated unit behind the USB bridge and calls `fail` for
# every check that does not hold. The host answers two requests printed
# on the console: "TAVLIN-UNPLUG" (pull the bridge out) and after it the
# bridge is plugged in again.

# QEMU's chip is named "QEMU USB SERIAL" and cannot be renamed; our own
# (the gadget) carries the unit's description and needs no override.
if [ "$(sed -n 's/.*tavlin\.bridge=\([^ ]*\).*/\1/p' /proc/cmdline)" = gadget ]; then
  BRIDGE=usb
  DESCRIPTION="USB Zarvel"
  GADGET=1
else
  BRIDGE="usb:desc=QEMU USB SERIAL"
  DESCRIPTION="QEMU USB SERIAL"
  GADGET=0
fi
F149=/files/f149.zarvel
F2419=/files/f2419.zarvel
# No run may hang: far beyond any sound run, short of the host's limit.
CLI_LIMIT=150

fail() {
  echo "TAVLIN-CHECK FAIL: $*"
  failed=1
}

now() { cut -d' ' -f1 /proc/uptime; }

# tavlin-cli with its output in /tmp/cli.log (shown on the console too) and
# its exit code in $rc.
cli() {
  timeout "$CLI_LIMIT" tavlin-cli "$@" >/tmp/cli.log 2>&1
  rc=$?
  sed 's/^/  | /' /tmp/cli.log
}

expect_rc() {
  [ "$rc" = "$1" ] || fail "$2: exit $rc, expected $1"
}

expect_said() {
  grep -q "$1" /tmp/cli.log || fail "$2: the output lacks \"$1\""
}

# True once /dev/ttyUSB0 exists and the kernel's ftdi_sio drives it: the
# bridge was given back after a run (or plugged in again).
wait_bound_tty() {
  for _ in $(seq 150); do
    if [ -e /dev/ttyUSB0 ]; then
      driver=$(readlink -f /sys/bus/usb-serial/devices/ttyUSB0/driver)
      [ "${driver##*/}" = ftdi_sio ] && return 0
    fi
    sleep 0.2
  done
  return 1
}

expect_tty_back() {
  wait_bound_tty || fail "$1: /dev/ttyUSB0 is not back with ftdi_sio"
}

# Upload with verification, then a read-out compared with what the unit
# must hold: the emulated unit started erased, so what comes back is what
# was written (FILE.expected: the file less the bytes an upload skips).
upload_and_read() {
  file=$1
  cli list
  expect_rc 0 "list"
  expect_said "\"$DESCRIPTION\"" "list"
  expect_said "/dev/ttyUSB0" "list"
  start=$(now)
  cli upload "$file" --bridge "$BRIDGE" --verify --wait 30
  echo "TAVLIN-TIME upload $(now) $start"
  expect_rc 0 "upload"
  expect_said "Проверка пройдена" "upload"
  expect_tty_back "upload"
  start=$(now)
  cli read /tmp/read.zarvel --bridge "$BRIDGE" --wait 30
  echo "TAVLIN-TIME read $(now) $start"
  expect_rc 0 "read"
  cmp "${file%.zarvel}.expected" /tmp/read.zarvel ||
    fail "read: the read-out differs from the unit's memory"
  expect_tty_back "read"
}

# The variant of the emulated unit each scenario talks to.
variant_of() {
  case "$1" in
    f149 | nonroot | latency | day) echo f149 ;;
    *) echo f2419 ;;
  esac
}

G=/sys/kernel/config/usb_gadget/zarvel

# The unit's bridge as a gadget of this guest: tavlin-sim (VARIANT, MODE)
# behind our FT232R, with the device descriptor a real bridge of the unit
# has. The gadget is bound once its descriptors are written.
start_gadget() {
  faults=
  if [ "$scenario" = busy ]; then
    echo "delay cmd=0x28 ms=4000" >/tmp/faults.txt
    faults="--faults /tmp/faults.txt"
  fi
  # shellcheck disable=SC2086
  tavlin-sim --mode "$2" --variant "$1" --reenter-after 300 $faults \
    >/tmp/sim.out 2>/tmp/sim.err &
  for _ in $(seq 100); do [ -s /tmp/sim.out ] && break; sleep 0.1; done
  mount -t configfs none /sys/kernel/config 2>/dev/null
  mkdir -p "$G/strings/0x409" "$G/configs/c.1/strings/0x409" \
    "$G/functions/ffs.zarvel"
  echo 0x0403 >"$G/idVendor"
  echo 0x6001 >"$G/idProduct"
  echo 0x0600 >"$G/bcdDevice"
  echo 0x0200 >"$G/bcdUSB"
  echo "Zarvel" >"$G/strings/0x409/manufacturer"
  echo "USB Zarvel" >"$G/strings/0x409/product"
  echo "ZRV00001" >"$G/strings/0x409/serialnumber"
  echo 90 >"$G/configs/c.1/MaxPower"
  [ -e "$G/configs/c.1/ffs.zarvel" ] ||
    ln -s "$G/functions/ffs.zarvel" "$G/configs/c.1/"
  mkdir -p /dev/ffs
  mount -t functionfs zarvel /dev/ffs 2>/dev/null
  tavlin-gadget /dev/ffs "$(head -n 1 /tmp/sim.out)" >/tmp/gadget.out 2>&1 &
  for _ in $(seq 100); do grep -q ready /tmp/gadget.out && break; sleep 0.1; done
  echo dummy_udc.0 >"$G/UDC" ||
    echo "gadget: $(cat /tmp/gadget.out /tmp/sim.err) $(ls /dev/ffs /sys/class/udc)"
}

stop_gadget() {
  echo "" >"$G/UDC"
  kill %tavlin-gadget %tavlin-sim 2>/dev/null
  killall tavlin-gadget tavlin-sim 2>/dev/null
  sleep 0.5
}

# Pulls the bridge out and plugs it in again 2 s later: the host does it
# to QEMU's chip (asked on the console), we unbind our own gadget.
unplug_bridge() {
  if [ "$GADGET" = 1 ]; then
    echo "" >"$G/UDC"
    sleep 2
    echo dummy_udc.0 >"$G/UDC"
  else
    echo
    echo "TAVLIN-UNPLUG"
  fi
}

run_f149() { upload_and_read "$F149"; }
run_f2419() { upload_and_read "$F2419"; }

# The bridge is pulled out while the program is written: the upload ends
# with the block's failure, in time, and the bridge comes back when it is
# plugged in again.
run_unplug() {
  timeout "$CLI_LIMIT" tavlin-cli upload "$F2419" --bridge "$BRIDGE" \
    --wait 30 >/tmp/cli.log 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q "Прогресс: 30 %" /tmp/cli.log && break
    sleep 0.1
  done
  unplug_bridge
  wait "$pid"
  rc=$?
  sed 's/^/  | /' /tmp/cli.log
  expect_rc 1 "unplugged upload"
  expect_said "Загрузка не выполнена: Ошибка записи!" "unplugged upload"
  expect_tty_back "replug"
}

# A user without rights to the USB device nodes (0600, root's) gets the
# advice how to obtain them.
run_nonroot() {
  chmod 0600 /dev/bus/usb/*/*
  echo "tech:x:1000:1000::/tmp:/bin/sh" >>/etc/passwd
  echo "tech:x:1000:" >>/etc/group
  timeout "$CLI_LIMIT" su -s /bin/sh tech -c \
    "tavlin-cli upload $F149 --bridge '$BRIDGE' --wait 2" >/tmp/cli.log 2>&1
  rc=$?
  sed 's/^/  | /' /tmp/cli.log
  expect_rc 1 "upload as a user"
  expect_said "Нет доступа к USB-мосту БОИ" "upload as a user"
  su -s /bin/sh tech -c "tavlin-cli list" >/tmp/cli.log 2>&1
  rc=$?
  sed 's/^/  | /' /tmp/cli.log
  expect_rc 0 "list as a user"
  expect_said "нет прав доступа" "list as a user"
  expect_tty_back "user"
}

# A second tavlin-cli while the first holds the bridge: "busy" for the
# second, the first goes on to success. The unit answers the first's
# program write late (the host gives it that fault), so the first holds the
# bridge while the second searches.
run_busy() {
  timeout "$CLI_LIMIT" tavlin-cli upload "$F2419" --bridge "$BRIDGE" \
    --verify --wait 30 >/tmp/first.log 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q "Запись программы" /tmp/first.log && break
    sleep 0.1
  done
  cli upload "$F149" --bridge "$BRIDGE" --wait 3
  expect_rc 1 "second upload"
  expect_said "Мост БОИ занят другим подключением." "second upload"
  cli list
  expect_rc 0 "list"
  expect_said "мост занят другой программой" "list"
  wait "$pid"
  rc=$?
  cp /tmp/first.log /tmp/cli.log
  sed 's/^/  | /' /tmp/cli.log
  expect_rc 0 "first upload"
  expect_said "Проверка пройдена" "first upload"
  expect_tty_back "busy"
}

# What the latency timer costs an upload: the same uploads at the window's
# 16 ms and at lower values, one after another in this guest (the host runs
# it with an instruction-counted clock, so the figures repeat run to run).
run_latency() {
  for variant in f149 f2419; do
    if [ "$variant" = f2419 ]; then
      stop_gadget
      start_gadget f2419 boot
      wait_bound_tty || fail "the F2419 gadget never came up"
    fi
    for ms in 16 4 2 1; do
      [ "$variant" = f2419 ] && [ "$ms" = 1 ] && continue
      start=$(now)
      cli upload "/files/$variant.zarvel" --bridge "$BRIDGE" --latency "$ms" \
        --wait 30
      echo "TAVLIN-TIME $variant@${ms}ms $(now) $start"
      expect_rc 0 "upload $variant at $ms ms"
      expect_tty_back "upload $variant at $ms ms"
    done
  done
}

# A service engineer's day on one plug: an upload through the bridge, the
# unit restarts into its program, and the settings link finds the unit's
# serial port by the bridge's description and reads the identification.
run_day() {
  cli upload "$F149" --bridge "$BRIDGE" --verify --wait 30
  expect_rc 0 "upload"
  stop_gadget
  start_gadget f149 run
  wait_bound_tty || fail "the running unit's port never appeared"
  cli ident --port /dev/ttyUSB0
  expect_rc 0 "ident on the bridge's port"
  cli list
  expect_said "Порт настроек БОИ: /dev/ttyUSB0" "list"
  cli ident
  expect_rc 0 "ident on the port found"
}

# The package's udev rule as udev's own udevadm applies it to the devices
# this kernel made: the unit's bridge (our FT232R, "USB Zarvel") and its
# serial port get mode 0660, group plugdev and the seat's tag; the bridge's
# interface, QEMU's FTDI chip ("QEMU USB SERIAL") with its port and a root
# hub (another maker) keep what they had.

# The /sys/class/tty entry of the USB serial port whose device is named $1.
tty_of() {
  for t in /sys/class/tty/ttyUSB*; do
    if [ "$(cat "$t/device/../../product" 2>/dev/null)" = "$1" ]; then
      echo "$t"
      return
    fi
  done
}

# "MODE GROUP TAGS" the rule gave device $1; "-" for what it did not set.
rule_outcome() {
  udevadm test --action=add "$1" >/tmp/udev.log 2>&1 ||
    { echo "udevadm test failed"; return; }
  mode=$(sed -n 's/.*60-tavlin\.rules:[0-9]* MODE \([0-7]*\)$/\1/p' /tmp/udev.log | tail -n 1)
  group=$(sed -n 's/.*60-tavlin\.rules:[0-9]* GROUP \([0-9]*\)$/\1/p' /tmp/udev.log | tail -n 1)
  tags=$(sed -n 's/^TAGS=//p' /tmp/udev.log | tail -n 1)
  echo "${mode:--} ${group:--} ${tags:--}"
}

expect_rule() {
  got=$(rule_outcome "$1")
  echo "  udev: $3: $got"
  [ "$got" = "$2" ] || fail "udev: $3: \"$got\", expected \"$2\""
}

# What `udevadm info` says of device $2, framed for the host to keep as
# build-vm/runs/gadget-udev/records/$1.txt.
record_device() {
  echo "TAVLIN-RECORD-BEGIN $1"
  udevadm info -p "$2" | grep '^E: '
  udevadm info -a -p "$2" | cat
  echo "TAVLIN-RECORD-END"
}

run_udev() {
  for _ in $(seq 50); do [ -e /dev/ttyUSB1 ] && break; sleep 0.2; done
  unit=$(tty_of "USB Zarvel")
  other=$(tty_of "QEMU USB SERIAL")
  if [ -z "$unit" ] || [ -z "$other" ]; then
    fail "udev: the ports of both bridges did not appear"
    return
  fi
  unit_usb=$(readlink -f "$unit/device/../..")
  unit_interface=$(readlink -f "$unit/device/..")
  other_usb=$(readlink -f "$other/device/../..")
  # Recorded before any rule ran, as a plugged-in device first shows itself.
  record_device zarvel_bridge_tty "$unit"
  record_device zarvel_bridge_usb "$unit_usb"
  record_device zarvel_bridge_interface "$unit_interface"
  record_device other_ftdi_tty "$other"
  record_device other_ftdi_usb "$other_usb"

  granted="0660 46 :uaccess:"
  expect_rule "$unit" "$granted" "the unit's serial port"
  expect_rule "$unit_usb" "$granted" "the unit's USB bridge"
  expect_rule "$unit_interface" "- - -" "the bridge's interface"
  expect_rule "$other" "- - -" "QEMU's FTDI serial port"
  expect_rule "$other_usb" "- - -" "QEMU's FTDI chip"
  expect_rule "$(readlink -f /sys/bus/usb/devices/usb1)" "- - -" \
    "a root hub (another maker)"
  # The mode and the group reach the device nodes themselves.
  usb_node=/dev/bus/usb/$(printf %03d "$(cat "$unit_usb/busnum")")/$(printf %03d "$(cat "$unit_usb/devnum")")
  for node in "/dev/${unit##*/}" "$usb_node"; do
    [ "$(stat -c '%a %g' "$node" 2>&1)" = "660 46" ] ||
      fail "udev: $node is $(stat -c '%a %g' "$node" 2>&1), expected 660 46"
  done

  # A device of another maker under the unit's description: our gadget
  # plugged in again with another vendor id keeps its rights.
  echo "" >"$G/UDC"
  echo 0x1209 >"$G/idVendor"
  echo dummy_udc.0 >"$G/UDC"
  for _ in $(seq 50); do
    [ "$(cat /sys/bus/usb/devices/1-1/idVendor 2>/dev/null)" = 1209 ] && break
    sleep 0.2
  done
  foreign=$(readlink -f /sys/bus/usb/devices/1-1)
  if [ "$(cat "$foreign/product" 2>/dev/null)" = "USB Zarvel" ]; then
    record_device other_vendor_usb "$foreign"
    expect_rule "$foreign" "- - -" "another maker's device named USB Zarvel"
  else
    fail "udev: the gadget did not come back under another vendor id"
  fi
}
