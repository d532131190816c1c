# JUCE 7.0.5 writes the scale points of discrete LV2 parameters with normalised values
# (0, 0.5, 1) next to a real-valued minimum, maximum and default (0, 2, 1). An LV2 host then
# shows the wrong label for a choice parameter ("AGGRO" for the default "SAFE") and sends a
# value that the plug-in reads as another choice. This rewrites the k-th of a parameter's n
# scale points to minimum + k * (maximum - minimum) / (n - 1), the real value JUCE's own
# choice and toggle parameters use. Running it twice gives the same file.
#
# Usage: awk -f fix-lv2-scale-points.awk dsp.ttl > fixed.ttl

function flush(    i, k, line, stride, value) {
    if (n == 0)
        return
    stride = 0
    if (points > 1 && hasMin && hasMax)
        stride = (maximum - minimum) / (points - 1)
    k = 0
    for (i = 1; i <= n; ++i) {
        line = block[i]
        if (stride != 0 && match(line, /rdf:value [-+0-9.eE]+/)) {
            value = minimum + k * stride
            line = substr(line, 1, RSTART - 1) "rdf:value " sprintf("%.9g", value) substr(line, RSTART + RLENGTH)
            ++k
        }
        print line
    }
    n = 0
}

# A line that starts without white space (or an empty line) begins the next statement.
/^[^ \t]/ || /^$/ {
    flush()
    points = 0; hasMin = 0; hasMax = 0
}

{
    block[++n] = $0
    if (match($0, /lv2:minimum [-+0-9.eE]+/)) { minimum = substr($0, RSTART + 12, RLENGTH - 12) + 0; hasMin = 1 }
    if (match($0, /lv2:maximum [-+0-9.eE]+/)) { maximum = substr($0, RSTART + 12, RLENGTH - 12) + 0; hasMax = 1 }
    if ($0 ~ /rdf:value /) ++points
}

END { flush() }
