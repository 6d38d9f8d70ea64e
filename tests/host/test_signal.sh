# The test signal of the real-host tests, sourced by them: stereo 32-bit float sweeps, with
# 0.0-0.5 s silence, 0.5-2.0 s at -30 dBFS, 2.0-4.0 s at -6 dBFS, 4.0-5.5 s at -30 dBFS and
# 5.5-6.0 s silence.
#
# make_test_signal FOLDER RATE: writes FOLDER/input.wav (and its parts); returns non-zero when sox
# fails.
make_test_signal() {
    local folder=$1 rate=$2
    local part

    sox -n -r "$rate" -c 2 -b 32 -e floating-point "$folder/silence.wav" trim 0 0.5 || return 1

    for part in "quiet1 1.5 0.0316" "loud 2.0 0.5012" "quiet2 1.5 0.0316"; do
        set -- $part
        sox -n -r "$rate" -c 2 -b 32 -e floating-point "$folder/$1.wav" \
            synth "$2" sine 200-2000 sine 310-2900 vol "$3" || return 1
    done

    sox "$folder/silence.wav" "$folder/quiet1.wav" "$folder/loud.wav" "$folder/quiet2.wav" \
        "$folder/silence.wav" -b 32 -e floating-point "$folder/input.wav"
}
