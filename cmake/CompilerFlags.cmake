# Warnings and sanitizer flags shared by every target.
add_compile_options(-Wall -Wextra)

if(VL_SANITIZE)
    # Undefined behaviour stops the test at its first report.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VL_BUILD_FUZZ)
    # Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main. Undefined
    # behaviour stops the run at its first report, so that libFuzzer keeps the input that caused it.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
